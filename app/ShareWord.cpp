/*
 * Builds the share text from the city configuration and reads the site address and microblog name
 * from the app settings, each with a built-in fallback.
 */
#include "app/ShareWord.h"

#include "foundation/CnHelper.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"

namespace lantu {

QString ShareWord::of(const QVariantMap& clientConfig)
{
    const QVariant word = clientConfig.value(QStringLiteral("shareword"));
    // A "shareword" that CnHelper::isEmpty counts as empty gives the built-in text followed by the
    // slogan.
    if (!CnHelper::isEmpty(word))
        return word.toString();
    return kBuiltInShareText + kSlogan;
}

QString ShareWord::siteUrl()
{
    return AppSettings::value(kSiteUrlKey, ServiceSettings::pageAddress(QStringLiteral("/")));
}

QString ShareWord::microblogName()
{
    return AppSettings::value(kMicroblogNameKey, QStringLiteral("岚途打车"));
}

} // namespace lantu
