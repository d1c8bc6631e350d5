#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// What the driver card at the top of a conversation shows of an order: the tip and whether its icon shows,
// the carpool mark and whether the order can be paid through the wallet. Plain functions; any thread.
class DriverCardRules final
{
public:
    struct Tip
    {
        bool iconShown = true;
        QString text;
    };

    // A tip of one yuan or more reads "+5元"; none reads "不加价", or nothing at all when the client
    // configuration turns the surcharge off ("penb" 0).
    static Tip tip(qint64 tips, const QVariantMap& clientConfig);
    static bool showsCarpool(const QVariant& ecp);
    static bool showsPayButton(qint64 paytype) { return paytype != 0; }

    // What stands against paying a typed amount: nothing for digits with at most one point between digits
    // (12, 12.5, 0.01) of at least one fen, else the text to show. The amount goes into the wallet's
    // order text between quotes, so nothing else may pass.
    static std::optional<QString> amountProblem(const QString& amount);
    static inline const char* const kNoAmountText = "请输入支付金额";
    static inline const char* const kTooSmallText = "支付金额不能小于1分";
};

} // namespace lantu
