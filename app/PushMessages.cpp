/*
 * Builds the app's push messages by joining fixed JSON fragments, and reads integers from pushed
 * values. When the parser gives an event index as a double, a small scanner goes back to the frame
 * text to find the top-level member's digits, so that none is lost. It skips strings and counts
 * brackets to stay at the top level. integerValue is the fallback that eventIndex and
 * intervalSeconds share.
 */
#include "app/PushMessages.h"

#include "foundation/net/PushCommand.h"
#include "platform/Json.h"

#include <cmath>
#include <limits>

namespace lantu {

namespace {

const QString kIndexKey = QStringLiteral("idx");

// The serializer supplies the quotes and escapes any quote or backslash, which plain concatenation
// would not.
QByteArray jsonText(const QString& text)
{
    return Json::serialize(QVariant(text));
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(const QByteArray& text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text.at(at)))
        ++at;
    return at;
}

// The end of the string that opens at `at` (the index after its closing quote).
qsizetype stringEnd(const QByteArray& text, qsizetype at)
{
    // A backslash skips the character after it, so an escaped quote does not end the string; an
    // unterminated string runs to the end of the text.
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text.at(i) == '\\')
            ++i;
        else if (text.at(i) == '"')
            return i + 1;
    }
    return text.size();
}

// The text of the number that a member of the outermost object holds, straight from valid JSON text, so
// that no digit is lost on the way through a double.
QByteArray topLevelNumber(const QByteArray& text, const QByteArray& key)
{
    // depth counts braces and brackets outside strings, which are skipped whole; depth 1 is
    // directly inside the outermost object.
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '"') {
            const qsizetype end = stringEnd(text, i);
            const qsizetype colon = skipSpace(text, end);
            // A string counts as a key only when a colon follows it, and its name is compared as
            // written, not unescaped. In {"idx":18446744073709551615} the string at 1 ends at 6,
            // the colon is at 6, and the digits up to the closing brace come back.
            if (depth == 1 && colon < text.size() && text.at(colon) == ':' && text.mid(i + 1, end - i - 2) == key) {
                const qsizetype start = skipSpace(text, colon + 1);
                qsizetype stop = start;
                while (
                    stop < text.size() && !isJsonSpace(text.at(stop)) && !QByteArrayView(",}]").contains(text.at(stop)))
                    ++stop;
                return text.mid(start, stop - start);
            }
            i = end;
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        ++i;
    }
    return {};
}

qint64 truncated(double value)
{
    // Beyond these bounds the conversion is undefined; such values read as 0.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return 0;
    return static_cast<qint64>(std::trunc(value));
}

// Leading whitespace, an optional sign, then digits: "  42km" gives 42, while "abc", a lone sign
// or a number beyond 64 bits gives 0.
qint64 leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    bool ok = false;
    const qint64 value = text.mid(start, i - start).toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

QByteArray PushMessages::authentication(const QString& pid, int idx, const QString& token)
{
    return "{\"cmd\":" + number(commandNumber(PushCommand::Authenticate)) + ",\"request\":{\"pid\":" + jsonText(pid)
        + ",\"idx\":" + number(idx) + ",\"tkn\":" + jsonText(token) + "}}";
}

QByteArray PushMessages::heartbeat(int idx, const Coordinate& location)
{
    const QByteArray head = "{\"cmd\":" + number(commandNumber(PushCommand::Heartbeat)) + ",\"i\":" + number(idx);
    // The position is left out only when both coordinates are below 1, as for (0, 0); (0.5, 120)
    // is still sent.
    if (location.latitude < 1 && location.longitude < 1)
        return head + '}';
    return head + ",\"lat\":" + QByteArray::number(location.latitude, 'f', 6)
        + ",\"lng\":" + QByteArray::number(location.longitude, 'f', 6) + '}';
}

QByteArray PushMessages::acknowledgement(quint64 index)
{
    // Above the signed range the index is written negative: 18446744073709551615 goes out as -1.
    return "{\"cmd\":" + number(commandNumber(PushCommand::Acknowledge))
        + ",\"idx\":" + number(static_cast<qint64>(index)) + '}';
}

quint64 PushMessages::eventIndex(const QByteArray& frame, const QVariantMap& message)
{
    const QVariant value = message.value(kIndexKey);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return static_cast<quint64>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double: {
        // The parser keeps integers of up to 63 bits exact; larger ones and fractions come as doubles, so the
        // digits are taken from the text itself.
        const QByteArray digits = topLevelNumber(frame, kIndexKey.toLatin1());
        // Unsigned first, then signed, then the double. "1.5" fails both reads and truncates to 1.
        // An index not found at the top level leaves the digits empty and also falls back to the
        // double.
        bool ok = false;
        const quint64 unsignedValue = digits.toULongLong(&ok);
        if (ok)
            return unsignedValue;
        const qint64 signedValue = digits.toLongLong(&ok);
        return static_cast<quint64>(ok ? signedValue : truncated(value.toDouble()));
    }
    default:
        // A missing idx is an invalid QVariant and reads as 0; a text idx gives its leading
        // integer.
        return static_cast<quint64>(integerValue(value));
    }
}

qint64 PushMessages::integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong:
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? 0 : value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return truncated(value.toDouble());
    case QMetaType::QString:
        return leadingInteger(value.toString());
    default:
        return 0;
    }
}

std::optional<quint32> PushMessages::intervalSeconds(const QVariant& milliseconds)
{
    const int type = milliseconds.typeId();
    const bool isNumber = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong || type == QMetaType::Double;
    if (!isNumber)
        return std::nullopt;
    const qint64 value = integerValue(milliseconds);
    if (value <= 0)
        return std::nullopt;
    // Truncated to whole seconds: 2500 ms gives 2, and 999 ms gives 0 as a value, not nothing.
    // Texts, booleans and floats were refused above, even though integerValue can read them.
    return static_cast<quint32>(std::min<qint64>(value / 1000, std::numeric_limits<quint32>::max()));
}

} // namespace lantu
