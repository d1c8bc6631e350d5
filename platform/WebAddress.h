#pragma once

#include <QUrl>

namespace lantu {

// What counts as a web address, the one test for the app's own opener (Application::openURL) and for the
// web addresses the app opens or its pages follow (WebLinkRule): http or https with a host. An address
// without a host names no page; the desktop's opener or the web engine would have to guess one. Class
// operations only.
class WebAddress final
{
public:
    // The scheme alone is http or https: the address is meant as a web page, whether or not it names one.
    static bool hasWebScheme(const QUrl& url);
    static bool isWebAddress(const QUrl& url);

private:
    WebAddress() = delete;
};

} // namespace lantu
