#pragma once

#include "app/Coordinate.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The texts the app sends on the push channel, and the values it reads from what the service pushes. The
// app's messages keep their members in a fixed order without spaces, as the service has always received
// them; texts in them are written as JSON strings, so a quote or backslash in a token stays inside its
// value. Values pushed by the service are read as the service's own clients read them. Class operations
// only; used by the push session and the pushed events on the main thread.
class PushMessages final
{
public:
    // {"cmd":1,"request":{"pid":...,"idx":...,"tkn":...}}
    static QByteArray authentication(const QString& pid, int idx, const QString& token);
    // {"cmd":7,"i":...} while both coordinates are below 1, else {"cmd":7,"i":...,"lat":...,"lng":...} with six
    // decimals and a point, whatever the system's locale.
    static QByteArray heartbeat(int idx, const Coordinate& location);
    // {"cmd":10,"idx":...}: the index written as a signed 64-bit decimal.
    static QByteArray acknowledgement(quint64 index);

    // The "idx" of a pushed event as an unsigned 64-bit value, exact for every integer the frame may hold
    // (a negative one wraps, as it does for the service's own clients); a missing one reads as 0. The frame
    // is the text the message was parsed from.
    static quint64 eventIndex(const QByteArray& frame, const QVariantMap& message);
    // A value's integer value: a number with its fraction cut off, a boolean as 0 or 1, a text's leading
    // integer; anything else, or what does not fit in 64 bits, 0.
    static qint64 integerValue(const QVariant& value);
    // An interval the service hands out in milliseconds, as whole seconds. Nothing when it is missing, not a
    // number or not above 0, so a bad value never stops the heartbeat; a huge one is held at the largest.
    static std::optional<quint32> intervalSeconds(const QVariant& milliseconds);

private:
    PushMessages() = delete;
};

} // namespace lantu
