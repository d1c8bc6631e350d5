#pragma once

#include "platform/Scheduler.h"
#include "platform/map/MapSearchResults.h"
#include "ride/AddressComposer.h"

#include <QGeoCoordinate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lantu {

// Which pick-up text the home screen shows while its two reverse geocoders answer: a remembered name is
// shown at once and stays; the web service's street text comes next; the map kit's text only once the web
// service has failed or said nothing usable. It also runs the map kit's request with its retries (every 2
// seconds, at most 11 attempts, kept counting across lookups) and its 6-second watchdog, on the Scheduler.
// The screen owns it, tells it what happens and shows what it hands back. Main thread only.
class PickUpResolution final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kFetching = QStringLiteral("获取地址中...");
    static constexpr qint64 kRetryMs = 2000;
    static constexpr qint64 kWatchdogMs = 6000;
    static constexpr int kMaxAttempts = 11;

    struct Hooks
    {
        // Asks the map kit for the point; false when the request could not be issued.
        std::function<bool(const QGeoCoordinate& point)> issueMapRequest;
        // Shows a text (or a status text) in the field and the tooltip.
        std::function<void(const QString& text)> show;
        // A geocoder named the city.
        std::function<void(const QString& city)> cityFound;
    };

    explicit PickUpResolution(Hooks hooks, QObject* parent = nullptr);
    ~PickUpResolution() override;
    Q_DISABLE_COPY_MOVE(PickUpResolution)

    // The text of the latest step, or a status text.
    QString addressDetail() const { return m_addressDetail; }
    bool webFailed() const { return m_webFailed; }

    // The map begins to move: answers of the last point no longer count.
    void movementStarted();
    // A lookup of a point begins, with the remembered name found near it, if any; the web service and the
    // map kit are asked by the screen.
    void lookupStarted(const std::optional<QString>& rememberedName);
    void searchReverseGeocode(const QGeoCoordinate& point);
    // remembered: whether a remembered name is on show at the moment of the answer.
    void mapAnswered(const ReverseGeocodeResult& result, bool remembered);
    void webAnswered(const QVariant& reply, bool remembered);
    void webFailedToAnswer();

private:
    void setText(const QString& text);
    void useMapResult();
    void checkNoReturn();

    Hooks m_hooks;
    QString m_addressDetail = kFetching;
    std::optional<ReverseGeocodeResult> m_mapResult;
    bool m_webFailed = false;
    int m_attempts = 0;
    Scheduler::Handle m_retry = 0;
    Scheduler::Handle m_watchdog = 0;
};

} // namespace lantu
