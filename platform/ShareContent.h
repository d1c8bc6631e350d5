#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lantu {

// What the share kit's shared content is given before a share: each field that is set replaces the kit's
// value, an unset one leaves the value of an earlier share in place.
struct ShareContent
{
    std::optional<QString> text;
    std::optional<QString> image; // an image resource name
    std::optional<QString> title;
    std::optional<int> messageType; // the messenger's message kind: 2 an application, 3 a web page
    std::optional<QString> url; // the web page's or the application's address
    std::optional<QByteArray> picture; // a picture of the app's own making (PNG), shared instead of `image`
};

} // namespace lantu
