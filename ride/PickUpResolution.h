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
// seconds, at most 11 attempts per lookup) and its 6-second watchdog, on the Scheduler.
//
// Every lookup has a number, and the answers carry the number of the lookup that asked: an answer of an
// earlier lookup is dropped, so the text on show (and the pick-up published with it) always describes the
// point of the latest lookup. The screen owns it, tells it what happens and shows what it hands back. Main
// thread only.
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
        // Asks the map kit for the point on behalf of the lookup; false when the request could not be issued.
        std::function<bool(const QGeoCoordinate& point, quint64 lookup)> issueMapRequest;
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
    // The number of the latest lookup; 0 before the first.
    quint64 lookup() const { return m_lookup; }

    // The map begins to move: answers, retries and the watchdog of the last point no longer count.
    void movementStarted();
    // A lookup of a point begins, with the remembered name found near it, if any; the web service and the
    // map kit are asked by the screen on behalf of the number returned. The map kit gets its 11 attempts
    // afresh.
    quint64 lookupStarted(const std::optional<QString>& rememberedName);
    // The passenger chose a pick-up text of their own: answers and steps still under way no longer count.
    void lookupSuperseded();
    void searchReverseGeocode(const QGeoCoordinate& point);
    // remembered: whether a remembered name is on show at the moment of the answer.
    void mapAnswered(quint64 lookup, const ReverseGeocodeResult& result, bool remembered);
    void webAnswered(quint64 lookup, const QVariant& reply, bool remembered);
    void webFailedToAnswer(quint64 lookup);

private:
    bool isCurrent(quint64 lookup) const;
    void cancelSteps();
    void setText(const QString& text);
    void useMapResult();
    void checkNoReturn();

    Hooks m_hooks;
    QString m_addressDetail = kFetching;
    std::optional<ReverseGeocodeResult> m_mapResult;
    bool m_webFailed = false;
    quint64 m_lookup = 0;
    int m_attempts = 0;
    Scheduler::Handle m_retry = 0;
    Scheduler::Handle m_watchdog = 0;
};

} // namespace lantu
