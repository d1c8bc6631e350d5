#pragma once

#include <QString>
#include <QVariantMap>

namespace lantu {

// What a button of a system message does: dial or write to its number, answer the service with its id, or
// nothing. Plain functions; any thread.
class SystemActionRules final
{
public:
    struct Action
    {
        enum class Kind { Nothing, Open, NoPhone, Answer };
        Kind kind = Kind::Nothing;
        QString url; // for Open
        QString aid; // for Answer
    };

    // The button `index` of the stored message text: nothing beyond the buttons or for an unknown kind; a
    // call or text whose number is not digits cannot be dialled.
    static Action action(const QString& msgcontent, int index);
    // The answer's parameters: the order and driver only for a driver's order and only when known.
    static QVariantMap answerParams(
        const QString& pid, const QString& aid, bool assistant, const QString& orderId, const QString& driverId);

private:
    SystemActionRules() = delete;
};

} // namespace lantu
