#include "foundation/UrlQuery.h"

#include <QStringDecoder>

namespace lantu {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The text with its percent escapes replaced as UTF-8; nothing when an escape is malformed or the bytes
// it makes are not UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype plainStart = 0;
    for (qsizetype i = text.indexOf(QLatin1Char('%')); i >= 0; i = text.indexOf(QLatin1Char('%'), plainStart)) {
        bytes.append(text.mid(plainStart, i - plainStart).toUtf8());
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text.at(i + 1));
        const int low = hexValue(text.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
        plainStart = i + 3;
    }
    bytes.append(text.mid(plainStart).toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

std::optional<QVariantMap> UrlQuery::queryParams(const QUrl& url)
{
    if (!url.hasQuery())
        return std::nullopt;
    // Fully encoded, an escaped "&" or "=" inside a value is still an escape here and cannot split it.
    const QString query = url.query(QUrl::FullyEncoded);
    QVariantMap params;
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const std::optional<QString> value = percentDecoded(piece.mid(equals + 1));
        if (!value)
            continue;
        params.insert(piece.left(equals), *value);
    }
    return params;
}

} // namespace lantu
