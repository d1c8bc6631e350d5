#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

namespace lantu {

// The publishing screen's clock of booked rides. The picker offers two days, 24 hours and six ten-minute
// slots; the earliest selectable slot is the one 20 minutes after the current ten-minute slot, and a booked
// ride is never less than 1200 seconds ahead. It also turns the time chosen into the ride request's
// "stime" and "isnormalorder". The moment and its time zone are always given, never read here, so the
// screen passes the picker's "now" and tests pass any moment they like. Never instantiated.
class BookingClock final
{
public:
    static constexpr double kImmediateSeconds = 300;
    static constexpr double kMinimumBookingSeconds = 1200;
    static constexpr double kFromPickerSeconds = 3600;
    static constexpr int kDays = 2;
    static constexpr int kHours = 24;
    static constexpr int kSlots = 6;

    // First selectable row of each picker column; also a selection of rows.
    struct Rows
    {
        int day = 0;
        int hour = 0;
        int minute = 0;

        bool operator==(const Rows&) const = default;
    };

    // The picker after a selection: the first selectable rows, and the rows the columns must show (a column
    // standing before its first selectable row moves to it).
    struct Adjusted
    {
        Rows offsets;
        Rows selected;
    };

    // What a ride request carries for its time.
    struct StartTime
    {
        QVariant stime;
        bool isNormalOrder = true;
    };

    static Rows calcOffset(const QDateTime& now);
    static Adjusted adjustRows(const QDateTime& now, const Rows& selected);
    // Seconds from the confirmation to the chosen slot, at least 1200. The day rows name days as the picker
    // saw them when it came up; the seconds count from the moment the passenger confirmed, however long the
    // picker stayed open, so the time shown and booked is the slot on the wheel. The slot is a real moment of
    // the picker's zone: one the clocks skip when they spring forward is the wall time the wheel shows once they
    // have moved (02:50 is 03:50), one they pass twice when they fall back is its first occurrence still ahead
    // at the confirmation.
    static double calcTimeHourMinute(const QDateTime& pickerNow, const Rows& selected, const QDateTime& confirmed);
    // "stime" and "isnormalorder" for the seconds to the ride: below 1200 an offset in milliseconds from the
    // moment of publishing (300000 for an immediate ride); from 1200 to 3600 a moment in milliseconds since
    // 1970 reckoned from the moment of publishing; above 3600 one reckoned from the picker's confirmation,
    // where the seconds were measured, so the ride is booked for the slot the passenger saw. Times in
    // milliseconds since 1970: the true moment, whatever the computer's time zone, since the picker's hours are
    // the computer's own and the service reads moments, not Beijing's wall clock.
    static StartTime startTime(double timeAfter, qint64 publishingMs, qint64 pickerMs);

    // The picker's rows, with their two leading blanks.
    static QStringList dayRows();
    static QStringList hourRows(bool traditionalChinese);
    static QStringList minuteRows();

private:
    BookingClock() = delete;
};

} // namespace lantu
