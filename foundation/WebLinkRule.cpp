#include "foundation/WebLinkRule.h"

#include "platform/WebAddress.h"

namespace lantu {

namespace {

const QString kOutsideHostPrefix = QStringLiteral("itunes");

} // namespace

bool WebLinkRule::isWebAddress(const QUrl& url)
{
    return WebAddress::isWebAddress(url);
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
