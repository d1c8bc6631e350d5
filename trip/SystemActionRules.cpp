/*
 * Turns the button at an index of a stored system message into the step the screen takes, and
 * builds the request parameters for an answer button. Both functions only read their arguments.
 */
#include "trip/SystemActionRules.h"

#include "trip/DialRules.h"
#include "trip/SystemMessageContent.h"

namespace lantu {

SystemActionRules::Action SystemActionRules::action(const QString& msgcontent, int index)
{
    const std::optional<SystemMessageContent> content = SystemMessageContent::parse(msgcontent);
    // The bounds check comes before at(); a message that does not parse gives Nothing.
    if (!content || index < 0 || index >= content->actions.size())
        return {};
    const SystemMessageContent::Action& button = content->actions.at(index);
    switch (button.type) {
    case SystemMessageContent::Call:
    case SystemMessageContent::TextMessage: {
        // Calls and text messages share DialRules, which builds the URL from the kind; no URL
        // means the number cannot be dialled.
        const std::optional<QString> url = DialRules::actionUrl(button.type, button.aid);
        if (!url)
            return { .kind = Action::Kind::NoPhone };
        return { .kind = Action::Kind::Open, .url = *url };
    }
    case SystemMessageContent::Answer:
        return { .kind = Action::Kind::Answer, .aid = button.aid };
    default:
        return {};
    }
}

QVariantMap SystemActionRules::answerParams(
    const QString& pid, const QString& aid, bool assistant, const QString& orderId, const QString& driverId)
{
    QVariantMap params { { QStringLiteral("pid"), pid }, { QStringLiteral("aid"), aid } };
    // For the assistant both ids are left out, and empty ids are never sent. Example: not the
    // assistant, no order id and driver id "d" give pid, aid and did.
    if (!assistant && !orderId.isEmpty())
        params.insert(QStringLiteral("oid"), orderId);
    if (!assistant && !driverId.isEmpty())
        params.insert(QStringLiteral("did"), driverId);
    return params;
}

} // namespace lantu
