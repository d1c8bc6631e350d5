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

// The moment a wall time of the clock names, in milliseconds since 1970. A wall time the clocks skip is read
// on the clock of before the change, so that it is the wall time the wheel shows once the clocks have moved on
// (02:50 when 02:00 becomes 03:00 is 03:50); one they pass twice is its first occurrence not before notBefore,
// or its last when both have passed. Qt alone makes the first invalid and takes the later of the second.
// A zone changes its offset at most once within a day of the wall time.
qint64 momentOfWallTime(const QDate& day, const QTime& time, const QDateTime& clock, qint64 notBeforeMs)
{
    const qint64 wall = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    const qint64 offsetBefore = offsetMsAt(clock, wall - kDayMs);
    const qint64 offsetAfter = offsetMsAt(clock, wall + kDayMs);
    QList<qint64> readings;
    for (const qint64 offset : { offsetBefore, offsetAfter }) {
        const qint64 moment = wall - offset;
        if (offsetMsAt(clock, moment) == offset && !readings.contains(moment))
            readings.append(moment);
    }
    if (readings.isEmpty())
        return wall - offsetBefore;
    std::sort(readings.begin(), readings.end());
    for (const qint64 moment : std::as_const(readings)) {
        if (moment >= notBeforeMs)
            return moment;
    }
    return readings.last();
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
    return offsets;
}

BookingClock::Adjusted BookingClock::adjustRows(const QDateTime& now, const Rows& selected)
{
    Rows offsets;
    if (selected.day < 1) {
        offsets = calcOffset(now);
        if (selected.hour > offsets.hour)
            offsets.minute = 0;
    } else {
        offsets = calcOffset(now);
        offsets.hour = 0;
        offsets.minute = 0;
    }
    const Rows shown { qMax(selected.day, offsets.day), qMax(selected.hour, offsets.hour),
        qMax(selected.minute, offsets.minute) };
    return { offsets, shown };
}

double BookingClock::calcTimeHourMinute(const QDateTime& pickerNow, const Rows& selected, const QDateTime& confirmed)
{
    const QDate day = pickerNow.date().addDays(selected.day >= 1 ? 1 : 0);
    const qint64 chosen
        = momentOfWallTime(day, QTime(selected.hour, 10 * selected.minute), pickerNow, confirmed.toMSecsSinceEpoch());
    const double seconds = double(chosen - confirmed.toMSecsSinceEpoch()) / 1000.0;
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
