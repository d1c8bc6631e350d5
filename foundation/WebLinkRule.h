#pragma once

#include <QUrl>

namespace lantu {

// Which links the app's web pages follow (the terms and service pages, the wallet's sign-in page, the
// advertisement page): web addresses load in the page, App Store hosts belong to the system's opener, and
// anything else (files, scripts, other apps' schemes) stays closed. Class operations only.
class WebLinkRule final
{
public:
    enum class Decision { Load, OpenOutside, Refuse };

    static Decision decisionFor(const QUrl& url);

private:
    WebLinkRule() = delete;
};

} // namespace lantu
