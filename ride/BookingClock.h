#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

namespace lantu {

// The publishing screen's clock of booked rides. The picker offers two days, 24 hours and six ten-minute
// slots; the earliest selectable slot is the one 20 minutes after the current ten-minute slot, and a booked
// ride is never less than 1200 seconds ahead. A slot the picker's zone skips that day, as its clocks spring
// forward, is not offered: its rows are greyed and the selection moves past them, the way the wheel was turned,
// so that the time on the wheel is the one booked. It also turns the time chosen into the ride request's "stime" and
// "isnormalorder". The moment and its time zone are always given, never read here, so the screen passes the picker's
// "now" and tests pass any moment they like. Never instantiated.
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

    // The earliest selectable slot, or the first one after it that the day has.
    static Rows calcOffset(const QDateTime& now);
    // A selection on a row the day does not have moves past it: off an hour the clocks skip whole to the next
    // hour with the same slot, as if the wheel had no such row (02:50 becomes 03:50), off a slot skipped within
    // an hour to the next slot the day has; where the wheel has none after it, to the last one before it.
    static Adjusted adjustRows(const QDateTime& now, const Rows& selected);
    // A selection the passenger made by turning one wheel from the rows `before` (the first column whose row
    // changed is the wheel turned): a row turned to that the day does not have is passed the way the wheel
    // turned, to an earlier time when it turned back (03:50 turned back to 02:50 becomes 01:50), or the other way
    // at the wheel's end; a row turned to that the day has stays, and the wheels after it move to the nearest
    // slot within it that the day has, later ones first.
    static Adjusted adjustRows(const QDateTime& now, const Rows& selected, const Rows& before);
    // Whether the wheel offers a row of a column (0 days, 1 hours, 2 slots) to the picker as adjusted: not
    // before the column's first selectable row, and, for hours and slots, a wall time the day selected has in
    // the picker's zone.
    static bool offers(const QDateTime& now, const Adjusted& wheel, int column, int row);
    // Seconds from the confirmation to the chosen slot, at least 1200. The day rows name days as the picker
    // saw them when it came up; the seconds count from the moment the passenger confirmed, however long the
    // picker stayed open, so the time shown and booked is the slot on the wheel. A slot the day does not have
    // is read as adjustRows() moves a selection no wheel turned onto it; the picker passes the rows its wheels
    // rest on. A slot the clocks pass twice when they fall back is its first occurrence still ahead at the
    // confirmation.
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
