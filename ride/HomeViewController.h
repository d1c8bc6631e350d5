#pragma once

#include "app/HomeScreen.h"
#include "app/OrderDelegate.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CircularProgressView.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/PanButtonView.h"
#include "foundation/ui/PanButtonViewDelegate.h"
#include "foundation/ui/TermsViewDelegate.h"
#include "platform/Scheduler.h"
#include "platform/SystemSound.h"
#include "platform/map/LocationManager.h"
#include "platform/map/LocationManagerDelegate.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/AlertView.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "platform/views/MapViewDelegate.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "promo/TellFriendsViewDelegate.h"
#include "ride/CnSearchView.h"
#include "ride/ContentShadowView.h"
#include "ride/CountDownView.h"
#include "ride/CountDownViewDelegate.h"
#include "ride/HomeLeftViewController.h"
#include "ride/HomeLeftViewOperateDelegate.h"
#include "ride/HomeReplyRules.h"
#include "ride/HomeRightViewController.h"
#include "ride/HomeRightViewOperateDelegate.h"
#include "ride/MenuActions.h"
#include "ride/NearbyTaxiState.h"
#include "ride/OwnPositionTracker.h"
#include "ride/PickUpHistoryList.h"
#include "ride/PickUpResolution.h"
#include "ride/PinFromLocationCellDelegate.h"
#include "ride/QuickCallTaxiDelegate.h"
#include "ride/QuickCallTaxiView.h"
#include "ride/SearchLocationDelegate.h"
#include "ride/SideMenuDrag.h"
#include "ride/TickerSequence.h"
#include "ride/VoiceRequest.h"
#include "ride/VoiceRequestView.h"

#include <QGeoCoordinate>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace lantu {

class MapSearch;
class PanGestureRecognizer;
class TapGestureRecognizer;
class HomeVoiceRequestView;
struct Notification;
struct ReverseGeocodeResult;

// The home screen, at the root of the home navigation: a map with the pick-up pin fixed at its centre and
// the address tooltip above it, the passenger's own position from the location service, a ticker strip
// under the head bar, the bottom bar with the pick-up field (and the pick-up history list above it while
// the keyboard is up), the text and voice request controls with the recorder overlay, the quick-call strip,
// and, while a passenger is signed in, the container of the two side menus that the content slides aside
// to uncover. Its rules live in plain classes it owns (OwnPositionTracker, PickUpHistoryList, SideMenuDrag,
// PickUpResolution, NearbyTaxiState, TickerSequence).
//
// Made by the ride subsystem whenever the application object builds the home navigation, which owns it;
// it owns its views, menus, location manager and timers. Main thread only. One header; the code is split
// by concern: HomeViewController.cpp (set-up, life cycle, signed-in state, first zoom), _Layout (the views
// of its layout), _Map (map, position, pin, nearby taxis), _PickUp (field, tooltip and address lookup),
// _History (history list and keyboard), _SideMenu (the menu container), _Voice (request mode and recorder
// views), _QuickCall, _Ticker (ticker, advertisements, the city's configuration), _Replies (the service's
// replies and failures).
class HomeViewController final : public BaseViewController,
                                 public HomeScreen,
                                 public MapViewDelegate,
                                 public LocationManagerDelegate,
                                 public PanButtonViewDelegate,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public PinFromLocationCellDelegate,
                                 public QuickCallTaxiDelegate,
                                 public HomeLeftViewOperateDelegate,
                                 public HomeRightViewOperateDelegate,
                                 public OrderDelegate,
                                 public CountDownViewDelegate,
                                 public AlertViewDelegate,
                                 public SearchLocationDelegate,
                                 public TellFriendsViewDelegate,
                                 public TermsViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kFirstZoomLevel = 15.5;
    static constexpr double kStartSpanDegrees = 0.15;
    static constexpr double kDistanceFilterMetres = 500.0;
    static constexpr qint64 kZoomCompleteMs = 1000;
    static constexpr qint64 kQuickCallShowMs = 2000;
    static constexpr qint64 kZoomAfterTaxisMs = 500;
    static constexpr qint64 kTaxiRequestMs = 2000;
    static constexpr qint64 kPinLiftMs = 200;
    static constexpr qint64 kPinDropMs = 250;
    static constexpr qint64 kMenuSlideMs = 300;
    static constexpr qint64 kTooltipResizeMs = 300;
    static constexpr qreal kHistoryRowHeight = 35;
    static constexpr int kSpinnerTag = 1004;
    static constexpr int kArrowTag = 1003;
    static inline const QString kFetchingText = QStringLiteral("获取中...");
    static inline const QString kFetchingAddressText = QStringLiteral("获取地址中...");
    static inline const QString kEnterPickUpText = QStringLiteral("请输入起点");
    static inline const QString kSearchPickUpText = QStringLiteral("请搜索起点");
    static inline const QString kOrderModeKey = QStringLiteral("orderMode");
    static inline const QString kNoTaxisText = QStringLiteral("您附近暂时没有出租车哦");
    static inline const QString kNetworkTroubleText = QStringLiteral("网络异常，请检查");
    static constexpr qint64 kNextDebounceMs = 1500;
    static constexpr int kReSendAlertTag = 1005;
    static constexpr int kCallDriverAlertTag = 1006;

    explicit HomeViewController(QWidget* parent = nullptr);
    ~HomeViewController() override;

    // The application core's side (HomeScreen).
    bool isLoggedIn() const override { return m_isLoggedIn; }
    void setIsLoggedIn(bool loggedIn) override;
    bool newRegistUser() const { return m_position.newRegistUser(); }
    void setNewRegistUser(bool newRegistUser) override { m_position.setNewRegistUser(newRegistUser); }
    void refreshQuickCallTaxiView(int type) override;

    // Life cycle.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The map reaches the top edge; the screen's own title strip stands in for the bar.
    bool showsNavigationBar() const override { return false; }
    void registerNotifications();
    void unRegisterNotifications();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();

    // The first zoom of the map.
    void checkFirstLoad();
    void zoomRect();
    void setZoomComplate();
    void catchUpLookup();
    void showQuickCallTaxi();

    // Map and own position (HomeViewController_Map.cpp).
    void startLocation();
    void stopLocation();
    void gotoMyPlace(QObject* sender);
    void jumpToLocation(const QGeoCoordinate& coordinate);
    void editSourcePlace();
    void addCenterAnnotation();
    void sendMapCenterToFront();
    void pinchMapView();
    void hideDriverAnotations();
    void showDriverAnotations();
    void tryGetNearByDrivers();
    void getNearbyDrivers();
    void addAnotations();
    void locationManagerDidUpdateLocations(LocationManager* manager, const QList<QGeoPositionInfo>& locations) override;
    void mapViewRegionWillChangeAnimated(MapView* mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) override;
    std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation) override;
    void commentFinished(const QVariantMap& details);

    // The service's replies and failures (HomeViewController_Replies.cpp).
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

    // Pick-up field and address tooltip (HomeViewController_PickUp.cpp).
    void queryLocationInfo(const QGeoCoordinate& coordinate);
    void searchReverseGeocode(const QGeoCoordinate& coordinate);
    void setStartLabelText(const QString& text);
    void autoSetLabWidthForLabAnimation(Label* label, bool animated);
    bool respondsToStartPanOnButton() const override { return true; }
    void startPanOnButton() override;
    void endPanOnButton() override;
    void canclePanOnButton() override;
    void textFieldShouldBeginEditing();
    void textFieldDidEndEditing();
    void textFieldShouldReturn();
    void textfieldValueChanged(const Notification& notification);
    void gotoLogin(QObject* sender);

    // Pick-up history list and keyboard (HomeViewController_History.cpp).
    void reloadHistoryTable();
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    void setPinIndex(bool pin, int index) override;
    void keyboardDidShow(const Notification& notification);
    void keyboardDidHide(const Notification& notification);

    // Side-menu container (HomeViewController_SideMenu.cpp).
    void initTouchView();
    void restorTouchView();
    void bindTouchEvent();
    void removeTouchEventAndView(bool dismantle);
    void showLeftController(bool animated);
    void showRightController(bool animated);
    void showRootController(bool animated);
    void tapTouch();
    void panTouch(PanGestureRecognizer* recognizer);
    void startPan();
    void stopPan();
    void hasLeftMenuUpdate(bool hasUpdate) override;
    void hasRightMenuUpdate(bool hasUpdate) override;
    void showLeftMenu();
    void showRightMenu();

    // Ticker, advertisements and the city's configuration (HomeViewController_Ticker.cpp).
    void scrollText();
    void startInfoAnimation();
    void stopInfoAnimation();
    void onClickScrollAd();
    // The configuration received, or the stored one (or the defaults) for nothing.
    void getClientConfig(const std::optional<QVariantMap>& config);
    void getClientConfigAndAd(const QString& city);
    void getAdHome(const QString& city);
    void getDriverInfoInText();
    // The next step to the publishing screen (HomeViewController_Next.cpp); no sender for a confirmed
    // voice request.
    void gotoNext(QObject* sender);
    // After the application core's own handling of a sign-in: a confirmed spoken request goes on.
    void loginOk();

    // Publications of the home screen and what follows an order (HomeViewController_PublishReplies.cpp).
    void onDriverComing();
    void orderDidExpired() override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void uploadFromTo();
    // The request in the record once more, by its kind and time (HomeViewController_ReSend.cpp).
    void reSendOrder();

    // Quick calls (HomeViewController_QuickCall.cpp).
    void quickCallTaxi(int type) override;
    void countDownComplete(const QVariantMap& place) override;
    void sendImmediateOrder(const std::optional<QVariantMap>& place);
    CountDownView* countDownView() const { return m_countDownView; }
    QString driverPhone() const { return m_driverPhone; }
    QString driverCountryCode() const { return m_driverCountryCode; }
    AlertView* openAlert() const { return m_alert; }
    bool isPublishing() const { return m_publication != nullptr; }

    // Side-menu rows, account notices and shares (HomeViewController_MenuActions.cpp).
    bool respondsToClickOperateLeft() const override { return true; }
    void clickOperateLeft(const QString& type) override;
    bool respondsToClickOperateRight() const override { return true; }
    void clickOperateRight(const QString& type) override;
    void goBack() override;
    void userAccountInfo(const Notification& notification);
    void userNameNotSet(const Notification& notification);
    void tellFriendsShareToSina() override;
    void tellFriendsShareToWXSession() override;
    void tellFriendsShareToWXTimeLine() override;
    void tellFriendsShareContact() override;

    // Address search panel (HomeViewController_Search.cpp): for the pick-up (-1) or a quick-call place
    // (0, 1, 2).
    void showSearchView(int index);
    void hideSearchView() override;
    void finishSelectPick(const QString& city) override;
    void finishSelectLocationSel_indexWithType(
        const std::optional<QVariantMap>& place, int selIndex, int type) override;
    CnSearchView* searchView() const { return m_searchView; }

    // Request mode (HomeViewController_Voice.cpp).
    void initVoiceOrTextView();
    void setOrderMode(int mode);

    // Voice request (HomeViewController_Voice.cpp): the controls' events; the rules live in VoiceRequest.
    void showVoiceView(const QString& city);
    void wordButtonPressed();
    void voiceButtonPressed();
    void voiceButtonDown();
    void talkTouchDown();
    void talkTouchUp();
    void playBtnPressed();
    void stopBtnPressed();
    void cancelButtonPressed();
    void defButtonPressed();
    VoiceRequest* voiceRequest() const { return m_voiceRequest.get(); }
    QWidget* bgView() const { return m_bgView; }
    Button* cancelBtn() const { return m_cancelBtn; }
    Button* defBtn() const { return m_defBtn; }
    Button* playBtn() const { return m_playBtn; }
    Button* stopBtn() const { return m_stopBtn; }
    CircularProgressView* circularView() const { return m_circularView; }
    ImageView* voicePeakImageView() const { return m_voicePeakImageView; }
    ImageView* imgvFrom() const { return m_imgvFrom; }
    ImageView* lightImgView() const { return m_lightImgView; }

    // Views and state, for the application and for tests.
    QWidget* viewHomeContent() const { return m_viewHomeContent; }
    MapView* mapView() const { return m_mapView; }
    LocationManager* locationManager() const { return m_locationManager; }
    ImageView* holderView() const { return m_holderView; }
    ImageView* pinView() const { return m_pinView; }
    ImageView* imgvPinPoint() const { return m_imgvPinPoint; }
    ImageView* imgvPinShadow() const { return m_imgvPinShadow; }
    PanButtonView* headContainer() const { return m_headContainer; }
    Label* startLabel() const { return m_startLabel; }
    ImageView* imgvToolTipLeft() const { return m_imgvToolTipLeft; }
    ImageView* imgvToolTipRigth() const { return m_imgvToolTipRigth; }
    CnTextField* ctf_from() const { return m_ctfFrom; }
    QWidget* editContainer() const { return m_editContainer; }
    Button* nextButton() const { return m_nextButton; }
    Button* btnHolder() const { return m_btnHolder; }
    Button* btnRelocate() const { return m_btnRelocate; }
    Button* wordBtn() const { return m_wordBtn; }
    Button* voiceBtn() const { return m_voiceBtn; }
    Button* talkBtn() const { return m_talkBtn; }
    QWidget* recoderView() const { return m_recoderView; }
    TableView* historyTable() const { return m_historyTable; }
    QVariantList historyList() const { return m_historyList.entries(); }
    bool isHistoryListLoaded() const { return m_historyList.isLoaded(); }
    int minHistoryItemNum() const { return m_minHistoryItemNum; }
    QuickCallTaxiView* qcView() const { return m_qcView; }
    Label* infoLabel1() const { return m_infoLabel1; }
    Label* infoLabel2() const { return m_infoLabel2; }
    Label* infoDetailLabel1() const { return m_infoDetailLabel1; }
    Label* infoDetailLabel2() const { return m_infoDetailLabel2; }
    QStringList marrDriverInfo() const { return m_marrDriverInfo; }
    QVariantList marrAd() const { return m_marrAd; }
    const TickerSequence& ticker() const { return m_ticker; }
    QWidget* viewRoot() const { return m_viewRoot; }
    HomeLeftViewController* vcLeft() const { return m_vcLeft; }
    HomeRightViewController* vcRight() const { return m_vcRight; }
    bool showingLeftView() const { return m_menu.showingLeftView; }
    bool showingRightView() const { return m_menu.showingRightView; }
    bool hasTouchEvents() const { return m_panGesture != nullptr; }
    int orderMode() const { return m_orderMode; }
    QString city() const { return m_city; }
    void setCity(const QString& city) { m_city = city; }
    QGeoCoordinate userLocation() const { return m_position.userLocation(); }
    QGeoCoordinate coordinate() const { return m_coordinate; }
    QGeoCoordinate centerCoordinateRegion() const { return m_centerCoordinateRegion; }
    const OwnPositionTracker& position() const { return m_position; }
    bool isLocationStarted() const { return m_isLocationStarted; }
    bool isZoomComplate() const { return m_isZoomComplate; }
    bool isPinch() const { return m_isPinch; }
    bool isUpdateLocation() const { return m_isUpdateLocation; }
    int isQueryLocation() const { return m_isQueryLocation; }
    QString addressDetail() const { return m_resolution->addressDetail(); }
    const PickUpResolution& resolution() const { return *m_resolution; }
    int getDriStatus() const { return m_taxis.status(); }
    const NearbyTaxiState& taxis() const { return m_taxis; }
    QList<QGeoCoordinate> driversLocationList() const { return m_driversLocationList; }
    std::optional<QVariantMap> chooseFromDic() const { return m_chooseFromDic; }
    MapAnnotation* userAnnotation() const { return m_userAnnotation; }

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Marked signed in by the application core and holding a session: between the start and the keychain's
    // answer the screen is marked signed in before the session is there.
    bool hasSession() const;
    // Set-up (HomeViewController_Layout.cpp).
    void buildLayout();
    void buildHolder();
    void buildPin();
    void initHolderImages();
    void initMap();
    void initLocationManager();
    void initFromView();
    void keepFromTextOffTheEditIcon();
    void initSearchTip();
    void initScrollInfoView();
    void initHistoryTable();
    void initQuickCallView();
    void initRequestModeViews();
    void initRecorderViews();
    void initSounds();
    void observeAtLoad();

    // Map helpers (HomeViewController_Map.cpp).
    void attachMapDelegate();
    void detachMapDelegate();
    void handleFix(const QGeoCoordinate& wgs84);
    void liftAndDropPin(std::function<void()> dropped);
    void afterDrop(bool readCentre);
    void showNoNetworkTexts();
    void scheduleZoomRect();
    void nearbyDriversReceived(const QVariantMap& reply);
    bool isLatestTaxiRequest(const CnAPIRequest* tag) const;
    void setPinVisible(bool visible);
    bool pinIsIdle() const;

    // Tooltip and lookup helpers (HomeViewController_PickUp.cpp).
    void setTooltipBackgrounds(bool pressed);
    bool issueReverseGeocode(const QGeoCoordinate& point, quint64 lookup);
    void onGetReverseGeoCodeResult(quint64 lookup, const ReverseGeocodeResult& result);
    void askWebService(const QGeoCoordinate& point, quint64 lookup);

    // Ticker and reply helpers (HomeViewController_Ticker.cpp, HomeViewController_Replies.cpp).
    void slideTicker(Label* incoming, Label* incomingDetail, Label* outgoing, Label* outgoingDetail, qint64 dwellMs);
    void setTickerTexts(const QStringList& texts);
    void advertisementsReceived(const QVariantMap& reply);
    void networkTrouble(bool tickerToo);
    // Publication helpers (HomeViewController_PublishReplies.cpp).
    void showPublishingHud();
    void published(const QVariantMap& data);
    void publishFailed(HomeReplyRules::Failure failure, const Error& error);
    void showAlert(AlertView* alert);
    void callDriver();

    // Side-menu row helpers (HomeViewController_MenuActions.cpp).
    void runMenuAction(const MenuActions::Action& action);
    void shareWith(MenuActions::Share share);

    // Side-menu helpers (HomeViewController_SideMenu.cpp).
    double rightOpenX() const;
    void slideRootTo(double x, std::function<void()> done = {});
    void placeRoot(double x);
    void applyMenuState();
    void setHomeControlsEnabled(bool enabled, bool relocateToo, bool tickerToo = true);
    void setMenuTouches(bool enabled);
    void placeMenuUnderRoot(QWidget* menu);
    void setShadowSide(bool leftMenu);
    void releasePan();

    // Request-mode helpers (HomeViewController_Voice.cpp).
    void pulse(QWidget* glow);
    void pulseStep(QWidget* glow, int index);
    void initVoiceRequest();
    void drawVoiceOverlay();
    void moveFromField(const QRect& field, const QRect& icon);
    friend class HomeVoiceRequestView;

    bool m_isLoggedIn = false;

    // Views of the layout.
    QPointer<QWidget> m_viewHomeContent;
    QPointer<ImageView> m_holderView;
    QPointer<ImageView> m_pinView;
    QPointer<ImageView> m_imgvPinPoint;
    QPointer<ImageView> m_imgvPinShadow;
    QPointer<PanButtonView> m_headContainer;
    QPointer<Button> m_nextButton;
    QPointer<Button> m_btnHolder;
    QPointer<Button> m_btnRelocate;
    QPointer<QWidget> m_editContainer;
    QPointer<ImageView> m_imgvEdit;

    // Map and own position.
    QPointer<MapView> m_mapView;
    QPointer<LocationManager> m_locationManager;
    QPointer<MapAnnotation> m_userAnnotation;
    Image m_imgMapCenter;
    Image m_imgTaxi;
    OwnPositionTracker m_position;
    QGeoCoordinate m_coordinate;
    QGeoCoordinate m_centerCoordinateRegion;
    bool m_isLocationStarted = false;
    bool m_isPinch = false;
    bool m_isNotFirstLoad = false;
    bool m_isZoomComplate = false;
    NearbyTaxiState m_taxis;
    QList<QGeoCoordinate> m_driversLocationList;
    // Map movements begun so far: tells whether a jump moved the map.
    quint64 m_regionChanges = 0;
    // Where the map stood when the screen stopped being its delegate, and whether a movement has ended since
    // without the screen hearing of it: the pick-up then no longer describes the point under the pin.
    std::optional<std::pair<QGeoCoordinate, double>> m_regionAtDetach;
    bool m_movementUnheard = false;
    Animation m_pinAnimation;

    // Pick-up field, tooltip and history.
    QPointer<CnTextField> m_ctfFrom;
    QPointer<ImageView> m_imgvFrom;
    QPointer<Label> m_startLabel;
    QPointer<ImageView> m_imgvToolTipLeft;
    QPointer<ImageView> m_imgvToolTipRigth;
    QPointer<ActivityIndicatorView> m_activityIndicatorLoading;
    QPointer<TableView> m_historyTable;
    PickUpHistoryList m_historyList;
    int m_minHistoryItemNum = 0;
    QRect m_originHolderViewFrame;
    Animation m_keyboardAnimation;
    int m_isQueryLocation = 1;
    bool m_isUpdateLocation = false;
    std::unique_ptr<PickUpResolution> m_resolution;
    QPointer<MapSearch> m_search;
    Animation m_tooltipResize;
    std::optional<QVariantMap> m_chooseFromDic;
    QString m_city;

    // Ticker.
    QStringList m_marrDriverInfo;
    QVariantList m_marrAd;
    QPointer<Label> m_infoLabel1;
    QPointer<Label> m_infoLabel2;
    QPointer<Label> m_infoDetailLabel1;
    QPointer<Label> m_infoDetailLabel2;
    TickerSequence m_ticker;
    Animation m_tickerSlide;

    // Request mode and recorder views.
    QPointer<Button> m_wordBtn;
    QPointer<Button> m_voiceBtn;
    QPointer<Button> m_talkBtn;
    QPointer<ImageView> m_lightImgView;
    QPointer<ImageView> m_lightWordImgView;
    QPointer<QWidget> m_bgView;
    QPointer<QWidget> m_recoderView;
    QPointer<ImageView> m_backImgView;
    QPointer<CircularProgressView> m_circularView;
    QPointer<Button> m_cancelBtn;
    QPointer<Button> m_defBtn;
    QPointer<Button> m_playBtn;
    QPointer<Button> m_stopBtn;
    QPointer<ImageView> m_voicePeakImageView;
    int m_orderMode = 0;
    bool m_startRecord = false;
    SystemSound::SoundId m_touchSoundId = SystemSound::kNoSound;
    SystemSound::SoundId m_msgSentId = SystemSound::kNoSound;
    Animation m_pulse;
    std::unique_ptr<VoiceRequestView> m_voiceView;
    std::unique_ptr<VoiceRequest> m_voiceRequest;
    Animation m_fromFieldAnimation;

    // Quick-call strip.
    QPointer<QuickCallTaxiView> m_qcView;
    QPointer<CountDownView> m_countDownView;

    // Address search panel.
    QPointer<CnSearchView> m_searchView;
    Animation m_searchSlide;
    // A panel of the other kind asked for while this one slides out.
    std::optional<int> m_searchAfterSlideOut;

    // Side-menu container.
    QPointer<QWidget> m_viewRoot;
    QPointer<HomeLeftViewController> m_vcLeft;
    QPointer<HomeRightViewController> m_vcRight;
    QPointer<ContentShadowView> m_shadow;
    std::unique_ptr<PanGestureRecognizer> m_panGesture;
    std::unique_ptr<TapGestureRecognizer> m_tapGesture;
    SideMenuDrag m_menuDrag;
    SideMenuState m_menu;
    bool m_canShowLeft = false;
    bool m_canShowRight = false;
    Animation m_rootSlide;

    // Publications and the order's follow-up.
    QPointer<CnAPIRequest> m_publication;
    QPointer<CnAPIRequest> m_taxiRequest;
    QPointer<AlertView> m_alert;
    QString m_driverPhone;
    QString m_driverCountryCode;

    // Delayed calls, each kept per purpose so a new one replaces or cancels the old.
    Scheduler::Handle m_zoomCompleteCall = 0;
    Scheduler::Handle m_quickCallShowCall = 0;
    Scheduler::Handle m_zoomRectCall = 0;
    Scheduler::Handle m_taxiRequestCall = 0;
    Scheduler::Handle m_scrollTextCall = 0;
};

} // namespace lantu
