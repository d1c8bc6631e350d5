#include "foundation/CnHelper.h"

#include "platform/Localization.h"
#include "platform/Scheduler.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace lantu {

namespace {

// Patterns are the same everywhere; the C locale keeps digits Western whatever the user's locale.
QString format(const QDateTime& date, const char* pattern)
{
    return QLocale::c().toString(date.toLocalTime(), QString::fromUtf8(pattern));
}

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(Scheduler::instance()->now()).toLocalTime();
}

QString joined(const QString& prefix, const QString& text)
{
    return prefix + QLatin1Char(' ') + text;
}

bool matchesWhole(const QString& text, const QString& pattern)
{
    if (text.isEmpty())
        return false;
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

} // namespace

QString CnHelper::stringForDateShortFormat(const QDateTime& date)
{
    return format(date, "HH:mm");
}

QString CnHelper::stringForDateTimeFormat(const QDateTime& date)
{
    return format(date, "HH:mm");
}

QString CnHelper::stringForDateDateFormat2(const QDateTime& date)
{
    return format(date, "MM月dd日");
}

QString CnHelper::chineseDateFormat(const QDateTime& date)
{
    return format(date, "MM月dd日 HH:mm");
}

QString CnHelper::dateOrderTimeFormat(const QDateTime& date)
{
    const QDateTime current = now();
    const QDate day = date.toLocalTime().date();
    const QDate today = current.date();
    if (date <= current)
        return day == today ? format(date, "HH:mm") : format(date, "MM月dd日");
    if (day == today)
        return joined(Localization::text("今天"), format(date, "HH:mm"));
    if (day == today.addDays(1))
        return joined(Localization::text("明天"), format(date, "HH:mm"));
    return format(date, "MM月dd日");
}

// Calendar dates, not texts with a week-based year, decide "today"; the prefix is joined to the time,
// never read as part of a date pattern.
QString CnHelper::dateOrderTimeFormat3Prefix(const QDateTime& date, const QString& prefix)
{
    if (date.toLocalTime().date() == now().date())
        return joined(prefix, format(date, "HH:mm"));
    return format(date, "MM月dd日 HH:mm");
}

QString CnHelper::orderTimerStringFromDate2ToDate(const QDateTime& from, const QDateTime& to)
{
    const bool sameDay = to.toLocalTime().date() == from.toLocalTime().date();
    return joined(Localization::text(sameDay ? "今天" : "明天"), format(to, "HH:mm"));
}

QString CnHelper::distanceTo(const QGeoCoordinate& from, const QGeoCoordinate& to)
{
    if (!from.isValid() || !to.isValid())
        return {};
    return distanceText(from.distanceTo(to));
}

QString CnHelper::distanceText(double metres)
{
    const double whole = std::abs(std::trunc(metres));
    if (whole < 1000)
        return QString::asprintf("%3.0f", whole).remove(QLatin1Char(' ')) + Localization::text("米");
    return QString::asprintf("%2.1f", whole / 1000.0) + Localization::text("公里");
}

// Digits are ASCII only: a number in other digits is not one the service can dial.
// Compiled once: the contact list checks every number of the address book.
bool CnHelper::verifyMobile(const QString& text)
{
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\+86|)(|0)1[0-9]{10}")));
    return !text.isEmpty() && expression.match(text).hasMatch();
}

bool CnHelper::verifyPassword(const QString& text)
{
    return matchesWhole(text, QStringLiteral("[A-Za-z0-9@!~#%$*?,]{6,12}"));
}

} // namespace lantu
