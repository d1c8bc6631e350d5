#include "ride/BookingClock.h"

#include "platform/Localization.h"

#include <QList>

#include <algorithm>
#include <cmath>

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

void nextHour(BookingClock::Rows& rows)
{
    if (++rows.hour == BookingClock::kHours) {
        rows.hour = 0;
        ++rows.day;
    }
}

void nextSlot(BookingClock::Rows& rows)
{
    if (++rows.minute == BookingClock::kSlots) {
        rows.minute = 0;
        nextHour(rows);
    }
}

// The first rows at or after these that the day has; the rows as given when the wheel has none after them
// (a day a zone skips whole).
BookingClock::Rows firstReal(const QDateTime& now, const BookingClock::Rows& rows)
{
    for (BookingClock::Rows slot = rows; slot.day < BookingClock::kDays;) {
        if (!isRealHour(now, slot.day, slot.hour))
            nextHour(slot);
        else if (!isReal(now, slot))
            nextSlot(slot);
        else
            return slot;
    }
    return rows;
}

// The moment of a slot the day has: its first occurrence not before notBefore, or its last when both have
// passed. Only a slot the wheel has nothing real after (on a day a zone skips whole) has none; it is read on
// the clock of before the change.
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
    return firstReal(now, offsets);
}

BookingClock::Adjusted BookingClock::adjustRows(const QDateTime& now, const Rows& selected)
{
    const Rows floors = floorsFor(now, selected);
    const Rows shown = firstReal(now,
        { qMax(selected.day, floors.day), qMax(selected.hour, floors.hour), qMax(selected.minute, floors.minute) });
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
    const qint64 chosen = momentOfSlot(pickerNow, firstReal(pickerNow, selected), confirmedMs);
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
