/*
 * Turns Base64 text into bytes. Six bits are gathered per alphabet character, and three bytes are
 * written for each complete group of four characters.
 */
#include "foundation/Base64.h"

namespace lantu {

namespace {

// The 6-bit value of an alphabet character; -1 marks any other character, which makes the decode
// fail.
int alphabetValue(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

bool isSkippedSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

} // namespace

std::optional<QByteArray> Base64::decodeBase64WithString(const QString& text)
{
    QByteArray bytes;
    // The text's length is an upper bound, since four characters give at most three bytes.
    bytes.reserve(text.size());
    quint32 bits = 0;
    int place = 0; // alphabet characters read of the current group of four
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (isSkippedSpace(c))
            continue;
        if (c == u'=') {
            // "=" after a single character would leave 6 bits, less than one byte; any other "="
            // is passed over, even inside the text.
            if (place == 1)
                return std::nullopt;
            continue;
        }
        const int value = alphabetValue(c);
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<quint32>(value);
        ++place;
        if (place == 4) {
            bytes.append(static_cast<char>((bits >> 16) & 0xff));
            bytes.append(static_cast<char>((bits >> 8) & 0xff));
            bytes.append(static_cast<char>(bits & 0xff));
            bits = 0;
            place = 0;
        }
    }
    // "TQ" leaves bits = 19·64 + 16 = 1232, and 1232 >> 4 = 77 is the one byte. Three characters
    // hold 18 bits, so the shifts by 10 and 2 give two bytes and drop the 2 spare low bits.
    if (place == 2) {
        bytes.append(static_cast<char>((bits >> 4) & 0xff));
    } else if (place == 3) {
        bytes.append(static_cast<char>((bits >> 10) & 0xff));
        bytes.append(static_cast<char>((bits >> 2) & 0xff));
    }
    return bytes;
}

} // namespace lantu
