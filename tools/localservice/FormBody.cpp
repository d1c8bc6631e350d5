/*
 * Splits a request body into name/value fields and file parts. It chooses URL-encoded or multipart
 * parsing from the media type before the first ';' of Content-Type. A URL-encoded body is always
 * valid. A multipart body becomes valid only when its closing delimiter is reached, and parsing
 * stops at the first malformed part, keeping the parts read before it. value returns the first
 * field of a name, in body order.
 */
#include "tools/localservice/FormBody.h"

#include <QRegularExpression>
#include <QUrl>

namespace lantu {

namespace {

QString decodeFormComponent(QByteArray text)
{
    // '+' becomes a space before percent-decoding, so an encoded %2B stays a plus: a+b%2Bc gives
    // "a b+c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QByteArray parameterOf(const QByteArray& header, const char* name)
{
    // The name must follow the start of the header or a ';', so "name" does not match inside
    // "filename". Matching ignores case.
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;]*))").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return QByteArray();
    // A quoted value is taken without its quotes; an unquoted value runs to the next ';' and is
    // trimmed. Checking capturedStart tells a quoted empty value apart from an unquoted one. For
    // 'form-data; name="cmd"', asking for "name" gives cmd.
    const QString value = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2).trimmed();
    return value.toUtf8();
}

// A delimiter counts only at the start of a line and when followed by a line end or by the closing "--",
// so part data that merely contains the boundary text stays whole.
qsizetype nextDelimiter(const QByteArray& body, const QByteArray& delimiter, qsizetype from)
{
    const QByteArray lineDelimiter = QByteArray("\r\n") + delimiter;
    // Each miss searches again from one byte further on, so every occurrence of CRLF plus the
    // delimiter is tried in turn.
    for (qsizetype at = body.indexOf(lineDelimiter, from); at >= 0; at = body.indexOf(lineDelimiter, at + 1)) {
        const QByteArray after = body.mid(at + lineDelimiter.size(), 2);
        // Only a delimiter followed by a line end or by "--" ends a part.
        if (after == "\r\n" || after == "--")
            return at;
    }
    return -1;
}

} // namespace

FormBody FormBody::parse(const QByteArray& contentType, const QByteArray& body)
{
    // Only the media type counts, compared in lower case; charset and other parameters are
    // ignored.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type == "application/x-www-form-urlencoded")
        return parseUrlEncoded(body);
    if (type == "multipart/form-data") {
        const QByteArray boundary = parameterOf(contentType, "boundary");
        // A multipart type without a boundary falls through to the invalid default.
        if (!boundary.isEmpty())
            return parseMultipart(boundary, body);
    }
    return FormBody();
}

QString FormBody::value(const QString& name) const
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return QString();
}

FormBody FormBody::parseUrlEncoded(const QByteArray& body)
{
    FormBody form;
    form.isValid = true;
    // Empty pairs from "&&" or a trailing '&' are skipped. A pair without '=' becomes a field with
    // an empty value. Duplicate names are all kept.
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        form.fields.append({ decodeFormComponent(key), decodeFormComponent(value) });
    }
    return form;
}

FormBody FormBody::parseMultipart(const QByteArray& boundary, const QByteArray& body)
{
    FormBody form;
    form.isMultipart = true;
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter may open the body without a CRLF before it, so a plain search finds it,
    // and any preamble is skipped.
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        qsizetype start = position + delimiter.size();
        // "--" right after a delimiter is the closing marker. It is the only way the result
        // becomes valid.
        if (body.mid(start, 2) == "--") {
            form.isValid = true;
            break;
        }
        // The two bytes after the delimiter line are taken to be its CRLF and are skipped
        // unchecked.
        start += 2;
        // The next delimiter is found with its leading CRLF, so the part ends before that CRLF and
        // its data carries no trailing line end.
        const qsizetype next = nextDelimiter(body, delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start, next - start);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        QByteArray disposition;
        QByteArray partType;
        // Splitting on '\n' leaves a '\r' that trimmed() removes. A line without ':' gives colon
        // -1, so left(-1) takes the whole line, and that name matches neither header.
        for (const QByteArray& line : part.left(headerEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = line.mid(colon + 1).trimmed();
            else if (name == "content-type")
                partType = line.mid(colon + 1).trimmed();
        }
        const QString name = QString::fromUtf8(parameterOf(disposition, "name"));
        const QByteArray data = part.mid(headerEnd + 4);
        // Any disposition containing filename=, even an empty one, makes a file part with raw
        // bytes. Otherwise the data is a UTF-8 text field.
        if (disposition.contains("filename="))
            form.files.append(File { name, QString::fromUtf8(parameterOf(disposition, "filename")), partType, data });
        else
            form.fields.append({ name, QString::fromUtf8(data) });
        // next points at the CRLF before the delimiter, so adding 2 lands on the delimiter for the
        // next round.
        position = next + 2;
    }
    return form;
}

} // namespace lantu
