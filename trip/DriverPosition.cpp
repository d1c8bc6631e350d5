/*
 * Applies the driver-position rules. It classifies now against the order's time in a half-hour
 * window on each side, turns a position reply into a coordinate, and builds the driver pin's title
 * and the map region that frames pick-up point and driver. Distances come from QGeoCoordinate,
 * distance text from CnHelper, and titles go through Localization.
 */
#include "trip/DriverPosition.h"

#include "foundation/CnHelper.h"
#include "platform/Localization.h"

#include <cmath>

namespace lantu {

namespace {

// Accepts only values that convert to a finite double, so NaN and infinity count as no number.
std::optional<double> number(const QVariant& value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok || !std::isfinite(result))
        return std::nullopt;
    return result;
}

} // namespace

DriverPosition::Window DriverPosition::window(double orderSeconds, double nowSeconds)
{
    // Positive when now is after the order's time. For example, order 10000 with now 11800 gives
    // 1800, which is TooLate, while 11799 is still Inside.
    const double d = nowSeconds - orderSeconds;
    if (d >= kWindowSeconds)
        return Window::TooLate;
    // The window is symmetric: exactly 1800 seconds before the order is already TooEarly.
    if (d <= -kWindowSeconds)
        return Window::TooEarly;
    return Window::Inside;
}

QString DriverPosition::windowTitle(Window window)
{
    switch (window) {
    case Window::TooEarly:
        return Localization::text(kTooEarlyTitle);
    case Window::TooLate:
        return Localization::text(kTooLateTitle);
    case Window::Inside:
        break;
    }
    return {};
}

bool DriverPosition::ownPositionWanted(double orderSeconds, double nowSeconds)
{
    // Uses the same strict bounds as window, so it is true exactly when window returns Inside.
    return std::abs(nowSeconds - orderSeconds) < kWindowSeconds;
}

std::optional<QGeoCoordinate> DriverPosition::fromResult(const QVariant& result)
{
    const QVariantMap map = result.toMap();
    // A non-map result converts to an empty map, so it fails here.
    if (!map.contains(QStringLiteral("lat")) || !map.contains(QStringLiteral("lng")))
        return std::nullopt;
    const std::optional<double> lat = number(map.value(QStringLiteral("lat")));
    const std::optional<double> lng = number(map.value(QStringLiteral("lng")));
    if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180 || (*lat == 0 && *lng == 0))
        return std::nullopt;
    return QGeoCoordinate(*lat, *lng);
}

int DriverPosition::minutesFor(int metres)
{
    // Truncates to whole seconds, then to whole minutes, then adds one. For example, 1000 metres
    // is 180 seconds at 5.55 m/s, which is 3 minutes, shown as 4. Zero metres shows 1.
    return static_cast<int>(metres / kMetresPerSecond) / 60 + 1;
}

QString DriverPosition::driverTitle(const QGeoCoordinate& pickup, const QGeoCoordinate& driver)
{
    // distanceTo gives metres, truncated here to whole metres.
    const int metres = std::abs(static_cast<int>(pickup.distanceTo(driver)));
    const QString distance = CnHelper::distanceText(metres);
    // Under 200 metres the title shows only the near text and the distance. From 200 metres up it
    // also shows minutes, e.g. 4 for 1000 metres.
    if (metres < kNearMetres)
        return Localization::text(kNearPrefix) + distance;
    return QStringLiteral(" %1 %2%3").arg(distance).arg(minutesFor(metres)).arg(Localization::text("分钟 "));
}

QGeoCoordinate DriverPosition::midpoint(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    return QGeoCoordinate((a.latitude() + b.latitude()) / 2, (a.longitude() + b.longitude()) / 2);
}

MapRegion DriverPosition::framing(
    const QGeoCoordinate& centre, const QGeoCoordinate& pickup, const QGeoCoordinate& driver, double factor)
{
    // Each span is factor times the pins' difference. For example, factor 2 with pins 0.01° apart
    // in latitude spans 0.02°. Pins at one point give a zero span.
    return { centre,
        { factor * std::abs(pickup.latitude() - driver.latitude()),
            factor * std::abs(pickup.longitude() - driver.longitude()) } };
}

} // namespace lantu
