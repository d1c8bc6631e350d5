/*
 * Chooses the share text from the service's reply or the built-in settings, and maps the
 * messenger's response code to an outcome.
 */
#include "trip/ChatShareRules.h"

#include "platform/Localization.h"

namespace lantu {

namespace {

constexpr int kCancelledCode = -2;

} // namespace

QString ChatShareRules::shareText(const QString& serviceText)
{
    // Any non-empty service text is used as is. Only an empty one falls back to the built-in text,
    // site and account.
    if (!serviceText.isEmpty())
        return serviceText;
    return Localization::text(kBuiltInText) + ShareWord::siteUrl() + QLatin1Char(' ') + ShareWord::microblogName();
}

QString ChatShareRules::serviceText(const QVariantMap& reply)
{
    // A missing "result" or "sinfo" reads as an empty string.
    return reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("sinfo")).toString();
}

ChatShareRules::Outcome ChatShareRules::messengerOutcome(int responseCode)
{
    if (responseCode == 0)
        return Outcome::Shared;
    return responseCode == kCancelledCode ? Outcome::Cancelled : Outcome::Failed;
}

} // namespace lantu
