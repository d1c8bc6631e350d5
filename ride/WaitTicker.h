#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace lantu {

// The waiting screen's ticker without widgets: its lines (a hint, and the number of drivers the request
// reached once the service has told), the waited time after the last line, when the bottom panel rises
// (between 11 and 59 seconds, unless the configuration turns the tip off) and which steps ask for the nearby
// drivers. The random part of the driver count comes from the source given. The screen owns it. Main thread
// only.
class WaitTicker final
{
public:
    static constexpr qint64 kStepMs = 5000;
    static inline const QString kHint = QStringLiteral("如有师傅接单，请尽快联系并确认哦");

    struct Step
    {
        QString text;
        bool raisePanel = false;
        bool askDrivers = false;
    };

    // random() answers any non-negative integer; the count adds it modulo 20.
    WaitTicker(double startSeconds, std::function<int()> random);

    const QStringList& lines() const { return m_lines; }
    int infoIndex() const { return m_infoIndex; }

    // One step at the given time (seconds since 1970).
    Step step(double nowSeconds, const std::optional<QVariantMap>& clientConfig);

    // A nearby-driver reply's "result": the count line replaces the earlier one; the drivers to pin.
    QList<QGeoCoordinate> driversAnswered(const QVariant& result);

    static QString waitedText(int seconds);
    static QString countLine(int count);
    // A "dripn" that is not a non-negative integer counts as 0.
    static int driverCount(const QVariant& dripn);
    static bool panelAllowed(const std::optional<QVariantMap>& clientConfig);

private:
    double m_startSeconds;
    std::function<int()> m_random;
    QStringList m_lines { kHint };
    int m_infoIndex = 0;
};

} // namespace lantu
