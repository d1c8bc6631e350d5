/*
 * Tests URLs for the http or https scheme, the latter also requiring validity and a non-empty
 * host.
 */
#include "platform/WebAddress.h"

namespace lantu {

bool WebAddress::hasWebScheme(const QUrl& url)
{
    // Lower-cased first, so "HTTPS" counts.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool WebAddress::isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() && hasWebScheme(url);
}

} // namespace lantu
