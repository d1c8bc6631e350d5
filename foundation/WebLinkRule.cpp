#include "foundation/WebLinkRule.h"

namespace lantu {

namespace {

const QString kOutsideHostPrefix = QStringLiteral("itunes");

} // namespace

// An address without a host names no page: the opener or the engine would have to guess one.
bool WebLinkRule::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QUrl> WebLinkRule::webAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

// Of the web addresses, App Store hosts go to the system's opener.
WebLinkRule::Decision WebLinkRule::decisionFor(const QUrl& url)
{
    if (!isWebAddress(url))
        return Decision::Refuse;
    if (url.host().startsWith(kOutsideHostPrefix, Qt::CaseInsensitive))
        return Decision::OpenOutside;
    return Decision::Load;
}

} // namespace lantu
