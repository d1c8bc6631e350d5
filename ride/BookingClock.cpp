#include "ride/BookingClock.h"

#include "platform/Localization.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lantu {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

qint64 bookedMoment(qint64 fromMs, double timeAfter)
{
    const double seconds = double(fromMs) / 1000.0 + timeAfter;
    return static_cast<qint64>(std::trunc(seconds * 1000.0));
}

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// The offset from UTC of the clock at a moment; the clock is the picker's, so the local time is the one its
// texts are written in.
qint64 offsetMsAt(const QDateTime& clock, qint64 momentMs)
{
    QDateTime at = clock;
    at.setMSecsSinceEpoch(momentMs);
    return at.offsetFromUtc() * qint64(1000);
}

// The moments a wall time of the clock names, earliest first: none for one the clocks skip, two for one they
// pass twice (Qt alone makes the first invalid and takes the later of the second). A zone changes its offset
// at most once within a day of the wall time.
QList<qint64> momentsOfWallTime(const QDate& day, const QTime& time, const QDateTime& clock)
{
    const qint64 wall = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    QList<qint64> moments;
    for (const qint64 offset : { offsetMsAt(clock, wall - kDayMs), offsetMsAt(clock, wall + kDayMs) }) {
        const qint64 moment = wall - offset;
        if (offsetMsAt(clock, moment) == offset && !moments.contains(moment))
            moments.append(moment);
    }
    std::sort(moments.begin(), moments.end());
    return moments;
}

QDate dayOfRow(const QDateTime& now, int day)
{
    return now.date().addDays(day >= 1 ? 1 : 0);
}

QTime timeOfRows(const BookingClock::Rows& slot)
{
    return QTime(slot.hour, 10 * slot.minute);
}

bool isReal(const QDateTime& now, const BookingClock::Rows& slot)
{
    return !momentsOfWallTime(dayOfRow(now, slot.day), timeOfRows(slot), now).isEmpty();
}

bool isRealHour(const QDateTime& now, int day, int hour)
{
    for (int slot = 0; slot < BookingClock::kSlots; ++slot) {
        if (isReal(now, { day, hour, slot }))
            return true;
    }
    return false;
}

// A step of a wheel to the next row (1) or the one before (-1); the day column takes the carry, past midnight
// too.
void stepHour(BookingClock::Rows& rows, int step)
{
    rows.hour += step;
    if (rows.hour == BookingClock::kHours) {
        rows.hour = 0;
        ++rows.day;
    } else if (rows.hour < 0) {
        rows.hour = BookingClock::kHours - 1;
        --rows.day;
    }
}

void stepSlot(BookingClock::Rows& rows, int step)
{
    rows.minute += step;
    if (rows.minute == BookingClock::kSlots) {
        rows.minute = 0;
        stepHour(rows, 1);
    } else if (rows.minute < 0) {
        rows.minute = BookingClock::kSlots - 1;
        stepHour(rows, -1);
    }
}

int rowOf(const BookingClock::Rows& rows, int column)
{
    return column == 0 ? rows.day : column == 1 ? rows.hour : rows.minute;
}

bool sameLeadingRows(const BookingClock::Rows& a, const BookingClock::Rows& b, int columns)
{
    for (int column = 0; column < columns; ++column) {
        if (rowOf(a, column) != rowOf(b, column))
            return false;
    }
    return true;
}

// The first rows from these, stepping one way, that the day has: an hour it skips whole is passed keeping the
// slot, as if the wheel had no such row (02:50 to 03:50 on, to 01:50 back), slots skipped within an hour one by
// one. Only rows whose first `kept` columns are these rows' count; none when the wheel has none that way.
std::optional<BookingClock::Rows> firstReal(const QDateTime& now, const BookingClock::Rows& rows, int step, int kept)
{
    for (BookingClock::Rows slot = rows;
         slot.day >= 0 && slot.day < BookingClock::kDays && sameLeadingRows(slot, rows, kept);) {
        if (!isRealHour(now, slot.day, slot.hour))
            stepHour(slot, step);
        else if (!isReal(now, slot))
            stepSlot(slot, step);
        else
            return slot;
    }
    return std::nullopt;
}

// The nearest rows the day has, looking one way first and the other way where there are none that way.
std::optional<BookingClock::Rows> nearestReal(const QDateTime& now, const BookingClock::Rows& rows, int step, int kept)
{
    if (const std::optional<BookingClock::Rows> found = firstReal(now, rows, step, kept))
        return found;
    return firstReal(now, rows, -step, kept);
}

// The wheel turned from one selection to the next: the first column whose row changed, and which way it went
// (1 to a later row, -1 to an earlier one); no column for a selection that no wheel changed.
struct Turn
{
    int column = -1;
    int step = 1;
};

Turn turnBetween(const BookingClock::Rows& before, const BookingClock::Rows& after)
{
    for (int column = 0; column < 3; ++column) {
        const int from = rowOf(before, column);
        const int to = rowOf(after, column);
        if (from != to)
            return { column, to < from ? -1 : 1 };
    }
    return {};
}

// Where a selection comes to rest. A turned wheel keeps its row when the day has it, the wheels after it moving
// to the nearest slot within it that the day has, later ones first: the hour wheel turned back from 03:00 to a
// 02:00 that was skipped rests on 02:30, not on 01:50, which would leave the row turned to. A row the day does not
// have is passed the way the wheel turned, as the clock runs; at the wheel's end, with nothing more that way, the
// nearest time the other way is the closest to the one asked for. A selection no wheel changed moves on to the
// next time the day has. The rows as given where the wheel has no time the day has at all.
BookingClock::Rows restingRows(const QDateTime& now, const BookingClock::Rows& selected, const Turn& turn)
{
    std::optional<BookingClock::Rows> rows;
    if (turn.column >= 0)
        rows = nearestReal(now, selected, 1, turn.column + 1);
    if (!rows)
        rows = nearestReal(now, selected, turn.step, 0);
    return rows.value_or(selected);
}

// The moment of a slot the day has: its first occurrence not before notBefore, or its last when both have
// passed. Only a slot of a wheel that has no time the day has at all has none; it is read on the clock of before
// the change.
qint64 momentOfSlot(const QDateTime& now, const BookingClock::Rows& slot, qint64 notBeforeMs)
{
    const QDate day = dayOfRow(now, slot.day);
    const QList<qint64> moments = momentsOfWallTime(day, timeOfRows(slot), now);
    for (const qint64 moment : moments) {
        if (moment >= notBeforeMs)
            return moment;
    }
    if (!moments.isEmpty())
        return moments.last();
    const qint64 wall = QDateTime(day, timeOfRows(slot), Qt::UTC).toMSecsSinceEpoch();
    return wall - offsetMsAt(now, wall - kDayMs);
}

// The first selectable rows for a selection: the earliest slot's on its own day, every hour and slot of a
// later day, every slot of a later hour.
BookingClock::Rows floorsFor(const QDateTime& now, const BookingClock::Rows& selected)
{
    BookingClock::Rows offsets = BookingClock::calcOffset(now);
    if (selected.day >= 1) {
        offsets.hour = 0;
        offsets.minute = 0;
    } else if (selected.hour > offsets.hour) {
        offsets.minute = 0;
    }
    return offsets;
}

} // namespace

BookingClock::Rows BookingClock::calcOffset(const QDateTime& now)
{
    Rows offsets { 0, now.time().hour(), now.time().minute() / 10 };
    if (offsets.minute >= 4) {
        ++offsets.hour;
        if (offsets.hour == kHours) {
            offsets.hour = 0;
            offsets.day = 1;
        }
    }
    offsets.minute = (offsets.minute + 2) % kSlots;
    return firstReal(now, offsets, 1, 0).value_or(offsets);
}

BookingClock::Adjusted BookingClock::adjustRows(const QDateTime& now, const Rows& selected)
{
    return adjustRows(now, selected, selected);
}

// The turn settles first, so that a row passed back before the first selectable one still moves up to it.
BookingClock::Adjusted BookingClock::adjustRows(const QDateTime& now, const Rows& selected, const Rows& before)
{
    const Turn turn = turnBetween(before, selected);
    const Rows turned = turn.column < 0 ? selected : restingRows(now, selected, turn);
    const Rows floors = floorsFor(now, turned);
    const Rows shown = restingRows(
        now, { qMax(turned.day, floors.day), qMax(turned.hour, floors.hour), qMax(turned.minute, floors.minute) }, {});
    return { floorsFor(now, shown), shown };
}

bool BookingClock::offers(const QDateTime& now, const Adjusted& wheel, int column, int row)
{
    switch (column) {
    case 0:
        return row >= wheel.offsets.day;
    case 1:
        return row >= wheel.offsets.hour && isRealHour(now, wheel.selected.day, row);
    case 2:
        return row >= wheel.offsets.minute && isReal(now, { wheel.selected.day, wheel.selected.hour, row });
    default:
        return false;
    }
}

double BookingClock::calcTimeHourMinute(const QDateTime& pickerNow, const Rows& selected, const QDateTime& confirmed)
{
    const qint64 confirmedMs = confirmed.toMSecsSinceEpoch();
    const qint64 chosen = momentOfSlot(pickerNow, restingRows(pickerNow, selected, {}), confirmedMs);
    const double seconds = double(chosen - confirmedMs) / 1000.0;
    return qMax(seconds, kMinimumBookingSeconds);
}

BookingClock::StartTime BookingClock::startTime(double timeAfter, qint64 publishingMs, qint64 pickerMs)
{
    if (timeAfter < kMinimumBookingSeconds)
        return { timeAfter * 1000.0, true };
    const qint64 from = timeAfter <= kFromPickerSeconds ? publishingMs : pickerMs;
    return { bookedMoment(from, timeAfter), false };
}

QStringList BookingClock::dayRows()
{
    return { QStringLiteral("  ") + Localization::text("今天"), QStringLiteral("  ") + Localization::text("明天") };
}

QStringList BookingClock::hourRows(bool traditionalChinese)
{
    const QString unit = traditionalChinese ? QStringLiteral(" 點") : QStringLiteral(" 点");
    QStringList rows;
    for (int hour = 0; hour < kHours; ++hour)
        rows.append(QStringLiteral("  ") + twoDigits(hour) + unit);
    return rows;
}

QStringList BookingClock::minuteRows()
{
    QStringList rows;
    for (int slot = 0; slot < kSlots; ++slot)
        rows.append(QStringLiteral("  ") + twoDigits(slot * 10) + QStringLiteral(" 分"));
    return rows;
}

} // namespace lantu
