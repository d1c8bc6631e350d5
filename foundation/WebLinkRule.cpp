#include "foundation/WebLinkRule.h"

namespace lantu {

namespace {

const QString kOutsideHostPrefix = QStringLiteral("itunes");

} // namespace

// Only http and https are shown or handed on; of those, App Store hosts go to the system's opener.
WebLinkRule::Decision WebLinkRule::decisionFor(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Decision::Refuse;
    if (url.host().startsWith(kOutsideHostPrefix, Qt::CaseInsensitive))
        return Decision::OpenOutside;
    return Decision::Load;
}

} // namespace lantu
