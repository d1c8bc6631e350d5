#pragma once

#include "app/OrderScreen.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/Scheduler.h"
#include "platform/views/AlertView.h"
#include "platform/views/Animation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapViewDelegate.h"
#include "ride/WaitTicker.h"
#include "ride/WaitingOrder.h"

#include <QGeoCoordinate>
#include <QPointer>

#include <memory>

namespace lantu {

class AppDelegate;
class Button;
class HistroyList;
class Label;
class MapAnnotation;
class MapView;
class ImageView;

// The waiting screen of a published order, until a driver accepts it (the conversation is pushed on this
// screen's navigation), the service closes it, the passenger cancels it or files a booked order in the
// history. It shows the pick-up point and nearby drivers on a map, a ticker, and a bottom panel with the tip.
// Its rules are WaitingOrder (the order) and WaitTicker (the ticker); the screen does what they answer.
// Whoever publishes makes it the root of a navigation of its own and presents that; the presentation owns
// it. Main thread only.
class WaitViewController final : public BaseViewController,
                                 public OrderScreen,
                                 public MapViewDelegate,
                                 public AlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kCancelAlertTag = 100;
    static constexpr int kHangAlertTag = 103;
    // How an action that no longer applies shows.
    static constexpr double kActionOffAlpha = 0.4;
    static inline const QString kPageName = QStringLiteral("WaitViewController");

    // A non-empty id becomes the application's current active order.
    explicit WaitViewController(const QString& orderId, QWidget* parent = nullptr);
    ~WaitViewController() override;

    void setOrderId(const QString& orderId) { m_orderId = orderId; }
    void setPollingDuration(int seconds) { m_pollingDuration = seconds; }
    int pollingDuration() const { return m_pollingDuration; }
    // Given by the relaunch; otherwise the row is made when the view loads.
    void setHistroyListItem(const std::shared_ptr<HistroyList>& row) { m_row = row; }
    std::shared_ptr<HistroyList> histroyListItem() const { return m_row; }

    ScreensOnTop::Kind orderScreenKind() const override { return ScreensOnTop::Kind::Waiting; }
    QString orderId() const override { return m_orderId; }

    // What tests and the gallery look at.
    WaitingOrder* waitingOrder() const { return m_order.get(); }
    const WaitTicker* ticker() const { return m_ticker.get(); }
    Label* priceLabel() const { return m_priceLabel; }
    Button* setPriceButton() const { return m_setPriceButton; }
    Button* cancelButton() const { return m_cancelButton; }
    Button* hangButton() const { return m_hangButton; }
    Button* locateButton() const { return m_locateButton; }
    ImageView* holderView() const { return m_holderView; }
    MapView* mapView() const { return m_mapView; }
    AlertView* activeAlert() const { return m_activeAlert; }
    bool panelRaised() const { return m_panelRaised; }
    QString tickerText() const;
    int driverPins() const;

    // The layout's actions.
    void add5Pressed();
    void cancelOrder();
    void hangDateOrder();
    void locatePressed();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) override;
    std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation) override;

private:
    // WaitViewController.cpp: set-up, appearing, closing.
    // The application object, when the program runs one.
    static AppDelegate* appDelegate();
    void buildLayout();
    void buildButtons();
    std::optional<QVariantMap> clientConfig() const;
    void ensureClientConfig();
    void registerNotifications();
    void resignNotifications();
    void dismissSelf(bool animated);
    void finish();
    void removeAlertView(bool animated = false);
    void showAlert(AlertView* alert);

    // WaitViewController_Order.cpp: the order's wait.
    void makeOrder();
    void onReceiveDriverCome(const QVariantMap& result);
    void handOver(const QVariantMap& result);
    void onOrderExpired(const QVariantMap& result);
    void tipConfirmed(const QVariantMap& result);
    void cancelled();
    void cancelTooLate();
    void cancelAlertClicked(int buttonIndex);
    void hangAlertClicked();
    void failureAction(WaitingOrder::FailureAction action);
    void showPrice();
    void post(const QString& name);

    // WaitViewController_Map.cpp: the map, pins and the locate button.
    void initMap();
    void placeMapAbove(int bottom);
    void showLocateButtonWhenPickUpIsOff();
    void attachMap();
    void detachMap();
    void getNearbyDrivers();
    void scheduleNearbyDrivers();
    void driversReceived(const QVariantMap& data);
    void addUserAnotation();
    void addAnotations();
    void jumpToLocation(const QGeoCoordinate& coordinate);
    void applicationDidBecomeActive();
    void applicationWillResignActive();

    // WaitViewController_Ticker.cpp: the ticker and the bottom panel.
    void buildTicker();
    void startInfoAnimation();
    void stopInfoAnimation();
    void scrollText();
    void raisePanel();

    QString m_orderId;
    int m_pollingDuration = 0;
    std::shared_ptr<HistroyList> m_row;
    std::unique_ptr<WaitingOrder> m_order;
    std::unique_ptr<WaitTicker> m_ticker;
    bool m_hanged = false;
    bool m_notificationsOn = false;
    QPointer<AlertView> m_activeAlert;

    ImageView* m_infoTextHolder = nullptr;
    Label* m_infoLabel1 = nullptr;
    Label* m_infoLabel2 = nullptr;
    ImageView* m_holderView = nullptr;
    Label* m_priceLabel = nullptr;
    Label* m_priceTitle = nullptr;
    Button* m_setPriceButton = nullptr;
    ImageView* m_bottomBar = nullptr;
    Button* m_cancelButton = nullptr;
    Button* m_hangButton = nullptr;
    Button* m_locateButton = nullptr;
    MapView* m_mapView = nullptr;

    QGeoCoordinate m_userLocation { 0, 0 };
    MapAnnotation* m_userAnnotation = nullptr;
    QList<QGeoCoordinate> m_drivers;
    Scheduler::Handle m_infoAnimationTimer = 0;
    Scheduler::Handle m_nearbyCall = 0;
    Animation m_tickerSlide;
    Animation m_panelRise;
    bool m_panelRaised = false;
    QString m_tickerText;
};

} // namespace lantu
