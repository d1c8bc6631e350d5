#include "ride/BookingClock.h"

#include "platform/Localization.h"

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
    const QDateTime chosen(day, QTime(selected.hour, 10 * selected.minute), pickerNow.timeZone());
    const double seconds = double(confirmed.msecsTo(chosen)) / 1000.0;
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
