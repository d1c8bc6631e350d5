#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lantu {

// Decodes the standard Base64 of RFC 4648 (A-Z, a-z, 0-9, "+", "/", "=" padding) as the map kit's
// coordinate conversion writes it. Class operations only.
class Base64 final
{
public:
    // The decoded bytes, or nothing when the text holds a character outside the alphabet, "=" and white
    // space, or a "=" as the second character of a group. White space (tab, line feed, form feed, carriage
    // return, space) is skipped wherever it stands and every other "=" is passed over; the bits of an
    // incomplete last group that do not fill a byte are dropped.
    static std::optional<QByteArray> decodeBase64WithString(const QString& text);

private:
    Base64() = delete;
};

} // namespace lantu
