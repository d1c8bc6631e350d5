#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace lantu {

// Which web addresses the app opens, one rule for all: the service's addresses (the update's download page, the
// advertisements' pages) and the links of the app's web pages (the terms and service pages, the wallet's
// sign-in page, the advertisement page). Only a web address opens: http or https with a host (WebAddress, which
// the desktop's opener checks as well). Of the links a page follows, App Store hosts belong to the system's
// opener; anything else (files, scripts, other apps' schemes, an address without a host) stays closed. Class
// operations only.
class WebLinkRule final
{
public:
    enum class Decision { Load, OpenOutside, Refuse };

    static bool isWebAddress(const QUrl& url);
    // The text as a web address, read strictly; nothing when it is none.
    static std::optional<QUrl> webAddress(const QString& text);
    static Decision decisionFor(const QUrl& url);

private:
    WebLinkRule() = delete;
};

} // namespace lantu
