#pragma once

#include "foundation/ui/BaseViewController.h"
#include "platform/Scheduler.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/MapViewDelegate.h"
#include "trip/CnSelfAnnotation.h"

#include <QGeoCoordinate>
#include <QPointer>

#include <memory>

namespace lantu {

class CnSelfAnnotation;
class MapView;

// The full-screen driver map opened from a location message of a conversation: a pin at the message's
// position and the driver's pin, asked of the service every 10 seconds while the screen shows. Pushed by
// the conversation after its coordinate and order are set; main thread only.
class MapViewController final : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kStartZoom = 15;
    static constexpr double kStartSpan = 0.001;
    static constexpr double kFirstFraming = 2;
    static constexpr int kTallMapHeight = 480;
    static inline const char* const kRefusedText = "不允许查看历史订单中司机的位置";

    explicit MapViewController(QWidget* parent = nullptr);
    ~MapViewController() override;
    Q_DISABLE_COPY_MOVE(MapViewController)

    void setSelfCoordinate(const QGeoCoordinate& coordinate) { m_selfCoordinate = coordinate; }
    void setOrderId(const QString& orderId) { m_orderId = orderId; }

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void getDriverLocation();
    void updateLocation();

    void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) override;
    std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

    // For the gallery and tests.
    MapView* mapView() const { return m_mapView; }
    CnSelfAnnotation* anno() const { return m_anno.get(); }
    CnSelfAnnotation* driverAnno() const { return m_driverAnno.get(); }
    bool isPolling() const { return m_timer != 0; }

protected:
    void viewDidLoad() override;

private:
    void stopTimer();

    QPointer<MapView> m_mapView;
    std::unique_ptr<CnSelfAnnotation> m_anno;
    std::unique_ptr<CnSelfAnnotation> m_driverAnno;
    QGeoCoordinate m_selfCoordinate;
    QGeoCoordinate m_driverCoordinate;
    QString m_orderId;
    Scheduler::Handle m_timer = 0;
};

} // namespace lantu
