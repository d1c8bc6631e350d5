#pragma once

#include <QString>

namespace lantu {

// The address memory of the ride requests, kept in the user defaults: so far the conversion of pick-up
// history entries of the older form ("address_detail", "latitude", "longitude") into the current one
// ("addr", "lat", "lng", "pin"). Class operations only; main thread.
class PinHelper final
{
public:
    static inline const QString kFromHistoryKey = QStringLiteral("userFromInfoArrayNew");

    // Entries already in the current form are left alone, so running it at every start converts once.
    static void convertFromLocation();

private:
    PinHelper() = delete;
};

} // namespace lantu
