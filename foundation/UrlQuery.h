#pragma once

#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace lantu {

// Reads the query of a URL by which another application returns to this one (the wallet's results and
// the like). Class operations only.
class UrlQuery final
{
public:
    // The query's names and values: pieces are split at "&", a name ends at the first "=" and the value is
    // everything after it (so Base64 padding in a value stays), with percent escapes replaced as UTF-8 and
    // "+" left as it is. Names are taken as they stand. A later piece replaces an earlier one of the same
    // name; a piece without "=" is skipped, and so is a value whose escapes are not valid UTF-8.
    // Nothing when the URL has no query at all.
    static std::optional<QVariantMap> queryParams(const QUrl& url);

private:
    UrlQuery() = delete;
};

} // namespace lantu
