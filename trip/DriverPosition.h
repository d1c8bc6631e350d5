#pragma once

#include "platform/map/MapRegion.h"

#include <QGeoCoordinate>
#include <QString>
#include <QVariant>

#include <optional>

namespace lantu {

// The rules of the driver's position in a conversation and on the driver map: the time window in which the
// position may be seen, what a position reply carries, the pin's title with distance and minutes, and the
// region that frames pick-up point and driver. Plain functions; any thread.
class DriverPosition final
{
public:
    // Where the order's time lies: before the window, inside it, after it.
    enum class Window { TooEarly = 0, Inside = 1, TooLate = 2 };

    static constexpr double kWindowSeconds = 1800;
    static constexpr qint64 kPollMs = 20000;
    static constexpr qint64 kMapPollMs = 10000;
    static constexpr double kMetresPerSecond = 5.55;
    static constexpr double kNearMetres = 200;
    static inline const char* const kTooEarlyTitle = " 用车时间前30分钟才能查看司机位置 ";
    static inline const char* const kTooLateTitle = " 用车时间超过30分钟,无法查看司机位置 ";
    static inline const char* const kNearPrefix = "车到附近啦！距离";
    static inline const char* const kRefusedNewText = "用车时间超过30分钟，无法查看司机位置";
    static inline const char* const kRefusedHistoryText = "不允许查看历史订单中司机的位置";
    static inline const char* const kFailedText = "获取司机位置失败";

    static Window window(double orderSeconds, double nowSeconds);
    // The pick-up pin's title for a window; empty inside it.
    static QString windowTitle(Window window);
    // Own positions are taken only this close to the order's time.
    static bool ownPositionWanted(double orderSeconds, double nowSeconds);

    // The driver's position in a reply's "result": both "lat" and "lng" numbers within range and not both
    // 0. Anything else is no position.
    static std::optional<QGeoCoordinate> fromResult(const QVariant& result);

    // Minutes until the driver arrives at the assumed pace, counted up by one.
    static int minutesFor(int metres);
    // The driver pin's title for the distance between pick-up point and driver.
    static QString driverTitle(const QGeoCoordinate& pickup, const QGeoCoordinate& driver);
    // The first region with both pins: centred between them, `factor` times their separation each way.
    static MapRegion framing(
        const QGeoCoordinate& centre, const QGeoCoordinate& pickup, const QGeoCoordinate& driver, double factor);
    static QGeoCoordinate midpoint(const QGeoCoordinate& a, const QGeoCoordinate& b);
};

} // namespace lantu
