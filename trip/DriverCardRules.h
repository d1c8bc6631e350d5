#pragma once

#include <QString>
#include <QVariantMap>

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
};

} // namespace lantu
