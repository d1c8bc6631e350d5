#include "trip/ChatShareRules.h"

#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"

namespace lantu {

namespace {

const QString kDefaultMicroblogName = QStringLiteral("岚途打车");
constexpr int kCancelledCode = -2;

} // namespace

QString ChatShareRules::shareText(const QString& serviceText)
{
    if (!serviceText.isEmpty())
        return serviceText;
    return Localization::text(kBuiltInText)
        + AppSettings::value(kSiteUrlKey, ServiceSettings::pageAddress(QStringLiteral("/"))) + QLatin1Char(' ')
        + AppSettings::value(kMicroblogNameKey, kDefaultMicroblogName);
}

QString ChatShareRules::serviceText(const QVariantMap& reply)
{
    return reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("sinfo")).toString();
}

ChatShareRules::Outcome ChatShareRules::messengerOutcome(int responseCode)
{
    if (responseCode == 0)
        return Outcome::Shared;
    return responseCode == kCancelledCode ? Outcome::Cancelled : Outcome::Failed;
}

} // namespace lantu
