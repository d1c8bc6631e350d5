#pragma once

#include <QString>
#include <QVariantMap>

namespace lantu {

// The share word: the words the app's shares and invitations begin with. The service's "shareword" from the
// city configuration when it gives one, else the built-in text and the slogan. Also the web site and the
// microblog account the shares name, settings of their own. Stateless; any thread.
class ShareWord final
{
public:
    static inline const QString kMicroblogNameKey = QStringLiteral("share/microblogname");
    static inline const QString kSiteUrlKey = QStringLiteral("share/siteurl");
    static inline const QString kBuiltInShareText
        = QStringLiteral("打车难？强烈推荐超好用的打车神器「岚途打车」2.0版，动动手指，轻松叫到车！");
    static inline const QString kSlogan = QStringLiteral("岚途打车，一路有我。");

    static QString of(const QVariantMap& clientConfig);
    // The site's root page on the service's API host unless set.
    static QString siteUrl();
    static QString microblogName();
};

} // namespace lantu
