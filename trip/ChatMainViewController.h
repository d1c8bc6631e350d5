/*
 * Declares the conversation screen, which joins the application through many delegate interfaces
 * at once. It answers the input panel, voice, alert, rating, map, location, action-sheet, cover
 * and advertisement callbacks, and reports itself as the order screen on top. The caller sets the
 * history item, order id, new-room flag and advertisement fields before the view loads;
 * viewDidLoad then derives m_isAssistant from the history item and builds everything. Services
 * injects the application core so the screen can run without it. The widgets the screen makes are
 * held in QPointers, so a deleted one reads as null, and a Scheduler handle of 0 means no timer is
 * scheduled.
 */
#pragma once

#include "app/CnMsgSendCenter.h"
#include "app/Coordinate.h"
#include "app/OrderScreen.h"
#include "app/StoreOperations.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CoverViewDelegate.h"
#include "platform/Scheduler.h"
#include "platform/SystemSound.h"
#include "platform/map/LocationManagerDelegate.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"
#include "platform/views/Animation.h"
#include "platform/views/Image.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapViewDelegate.h"
#include "promo/ChatAdvView.h"
#include "trip/AppraiseCallBackDelegate.h"
#include "trip/ChatControlPannelDelegate.h"
#include "trip/ConversationVoiceDelegate.h"
#include "trip/DriverPosition.h"
#include "trip/FontTextMeasurer.h"

#include <QGeoCoordinate>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QListView;
class QPushButton;

namespace lantu {

class Button;
class ChatControlView;
class ChatItemDelegate;
class ChatListModel;
class ChatMessage;
class ChatPhotoPreview;
class ChatTableHeadView;
class ChatTableView;
class ConversationVoice;
class FetchedResultsController;
class HistroyList;
class ImageView;
class MapAnnotation;
class MapPinView;
class LocationManager;
class MapSearch;
class MapView;
class PassThroughTapRecognizer;
struct ReverseGeocodeResult;

// The conversation of one order with the driver who accepted it, or with the service's assistant (the
// pseudo-order "100000"): the stored messages as a list that follows the store's changes row by row, the
// input panel, sending text, voice and photo messages through the chat-message sender and sending failed
// ones again, playing voice clips, showing photos full-screen, and raising the list over the map. Pushed
// onto the application's navigation by whoever opens it, after its properties are set. The application
// core sees it as the order screen on top. Its parts live in ChatMainViewController_List.cpp (the list,
// raising and the keyboard), _Send.cpp (sending, outcomes and pushes), _Voice.cpp and _Preview.cpp.
// Main thread only.
class ChatMainViewController final : public BaseViewController,
                                     public OrderScreen,
                                     public ChatControlPannelDelegate,
                                     public ConversationVoiceDelegate,
                                     public AlertViewDelegate,
                                     public AppraiseCallBackDelegate,
                                     public MapViewDelegate,
                                     public LocationManagerDelegate,
                                     public ActionSheetDelegate,
                                     public CoverViewDelegate,
                                     public ChatAdvClickDelegate
{
    Q_OBJECT
public:
    // What the screen uses of the application core; by default the application object's. The screen may
    // outlive the store and the sender at the end of a run, so it follows them.
    struct Services
    {
        // Both are QPointers, so a store or sender destroyed before the screen reads as null, and
        // each use checks for that.
        QPointer<StoreOperations> store;
        QPointer<CnMsgSendCenter> sender;
        // Called with true in viewWillAppear and with false in viewDidDisappear.
        std::function<void(bool)> enableStatusBar;
        // Called when the view loads.
        std::function<void()> clearStatusBar;
        std::function<void()> gotoHomeView;
        // Where the push heartbeat takes the passenger's position from; (0, 0) for none.
        std::function<void(const Coordinate&)> setCurrentLocation;
        // An advertisement's page with its title and address, pushed by the screen.
        std::function<BaseViewController*(const QString&, const QUrl&)> makeAdPage;
    };
    using AdPageMaker = std::function<BaseViewController*(const QString&, const QUrl&)>;
    // The program gives the screens of the run the advertisement page.
    static void setAdPageMaker(AdPageMaker maker);
    // applicationServices uses this for makeAdPage.
    static AdPageMaker applicationAdPageMaker();

    static constexpr qint64 kRaiseMs = 300;
    static constexpr qint64 kScrollMs = 300;
    static constexpr qint64 kPulseFrameMs = 50;
    static constexpr qint64 kPreviewFadeMs = 700;
    static inline const char* const kClosedConversationText = "对方已经关闭了对话，请尝试电话联系";
    static inline const char* const kPictureUnreadableText = "图片无法读取";
    // kGreeting is passed through Localization::text when the assistant conversation's first
    // message is stored.
    static inline const char* const kGreeting = "用户您好，有什么可以帮到您吗？";

    // Uses applicationServices(), which gives empty services when there is no application object.
    explicit ChatMainViewController(QWidget* parent = nullptr);
    // Lets a caller, such as a test, supply its own services instead of the application's.
    ChatMainViewController(const Services& services, QWidget* parent = nullptr);
    ~ChatMainViewController() override;
    Q_DISABLE_COPY_MOVE(ChatMainViewController)

    static Services applicationServices();

    std::shared_ptr<HistroyList> histroyListItem() const { return m_histroyListItem; }
    // Must be set before the view loads, because viewDidLoad decides the assistant flag, the
    // header and the map from it.
    void setHistroyListItem(const std::shared_ptr<HistroyList>& item) { m_histroyListItem = item; }
    // When not empty, this takes priority over the history item's order id in orderId().
    void setOrderId(const QString& orderId) { m_orderId = orderId; }
    bool isNewRoom() const { return m_isNewRoom; }
    // Read when the view loads (for the navigation bar) and on each appearance (for the back
    // button and scrolling), so it must be set before the screen is pushed.
    void setIsNewRoom(bool newRoom) { m_isNewRoom = newRoom; }
    QVariant advId() const { return m_advId; }
    void setAdvId(const QVariant& advId) { m_advId = advId; }
    QString advName() const { return m_advName; }
    void setAdvName(const QString& name) { m_advName = name; }
    QString showTip() const { return m_showTip; }
    void setShowTip(const QString& tip) { m_showTip = tip; }
    // Meaningful only after viewDidLoad has derived it from the history item; it is false before
    // that.
    bool isAssistant() const { return m_isAssistant; }

    // OrderScreen: the order this screen shows (the assistant's pseudo-order for the assistant).
    ScreensOnTop::Kind orderScreenKind() const override { return ScreensOnTop::Kind::Conversation; }
    QString orderId() const override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The list (ChatMainViewController_List.cpp).
    FetchedResultsController* fetchData();
    // initContent calls this with (true, false) to raise the list at once when unread messages are
    // waiting.
    void showChatTable(bool show, bool animated);
    void hideChatTable();
    void hideTheKeyboard();
    void scrollToBottomAnimated(bool animated);
    bool isTableRaised() const;
    void chatControlPannelKeyboardWillAppear(ChatControlView* panel, qreal height, double duration) override;
    void chatControlPannelKeyboardWillDisAppear(ChatControlView* panel, double duration) override;

    // Sending and receiving (ChatMainViewController_Send.cpp).
    void chatControlPannelSendMessage(ChatControlView* panel, const QString& text) override;
    void chatControlPannelTakePhoto(ChatControlView* panel, const QString& path, bool landscape) override;
    void chatControlPannelPhotoUnreadable(ChatControlView* panel) override;
    // Registered with the sender in viewDidLoad and removed in the destructor; it receives the
    // sender's outcome code.
    void msgCallback(int outcome);
    void clickForResend(int row);
    // Fed with the user info of the TCP-data notification registered in registerNotifications.
    void onReceivePushData(const QVariantMap& result);
    // Called from viewWillAppear.
    void refreshBackButton();

    // Voice (ChatMainViewController_Voice.cpp).
    void chatControlPannelRecordDidStart(ChatControlView* panel) override;
    void chatControlPannelRecordDidFinished(ChatControlView* panel) override;
    void clickForAudioPlayAtIndex(int row);
    void voiceRecordingDidStart() override;
    void voicePeakDidChange(const QString& imageName) override;
    void voiceRecordingDidEnd() override;
    void voiceToast(const QString& text, ToastPlace place) override;
    void voiceClipDidFinish(const QString& amrPath, double seconds) override;
    void voicePlayingDidChange(const std::shared_ptr<ChatMessage>& message) override;

    // The photo preview (ChatMainViewController_Preview.cpp).
    void clickForPhotoAtIndex(int row);
    void showPreViewImage();
    void hidePreViewImage();

    // Calls and rating (ChatMainViewController_Actions.cpp).
    static constexpr int kHotlineAlertTag = 101;
    void chatControlPannelMakeCall(ChatControlView* panel) override;
    void callCustomService();
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void finishOrder();
    void commentButtonPressed(int row);
    void backgroundTaped();
    void hideChatTableCallBack() override;
    QWidget* comtImgView() const;

    // The driver's position (ChatMainViewController_Map.cpp).
    void startQueryDriverLocation();
    void stopQueryDriverLocation();
    void getDriverLocation();
    void reLocate();
    void startLocation();
    void stopLocation();
    bool isLocating() const;
    void locationManagerDidUpdateLocations(LocationManager* manager, const QList<QGeoPositionInfo>& locations) override;
    void clickForGPSAtIndex(int row);
    void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) override;
    std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    MapView* mapView() const;
    MapAnnotation* pickupAnnotation() const;
    MapAnnotation* driverAnnotation() const;
    DriverPosition::Window orderStatus() const { return m_orderStatus; }
    // A non-zero handle means the poll timer is scheduled.
    bool isPolling() const { return m_pollTimer != 0; }
    QWidget* locateButton() const;
    ChatTableHeadView* infoHeader() const;

    // Sharing, the payment's result and system-message actions (ChatMainViewController_Share.cpp).
    void gotoShare();
    void actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) override;
    void shareToWeixinFriends();
    void onWeixinShareResult(int responseCode);
    void onPayResult(const QVariantMap& payResult);
    void actionDidClickedAtCellIndex(int row, int actionIndex);
    QString shareInfo() const { return m_shareInfo; }
    const Image& shareImage() const { return m_shareImage; }
    ActionSheet* shareSheet() const;

    // The hint, the acceptance pop-up and the advertisement bar (ChatMainViewController_Ads.cpp).
    static constexpr int kTuitionTag = 1000;
    static inline const QString kTuitionKey = QStringLiteral("chatRabTuition");
    static inline const char* const kBuiltInAdvText = "别人还在招手，我却已经到达";
    void initTuition(bool flag);
    void touchCoverView() override;
    void initAcceptAdv();
    void initAdvView();
    void onGetAddrResult(const ReverseGeocodeResult& result);
    void chatAdvClick(const QVariantMap& adv) override;
    ChatAdvView* chatAdvView() const;
    QVariantList marrayAdv() const { return m_marrayAdv; }
    QWidget* acceptAdvView() const;
    MapSearch* addressSearch() const;

    // For the gallery and tests.
    ChatListModel* listModel() const;
    QListView* chatTable() const;
    ChatItemDelegate* itemDelegate() const;
    ChatControlView* chatControlPannel() const;
    ConversationVoice* voice() const;
    QWidget* tableHolder() const;
    QWidget* speakBgView() const;
    QWidget* photoPreview() const;
    QPushButton* hiddenBtn() const;
    // Follows the same rule as isPolling, for the pulse timer.
    bool pulseClockRunning() const { return m_pulseTimer != 0; }

protected:
    // Builds everything the screen shows, so properties set after the view has loaded are not
    // applied by it.
    void viewDidLoad() override;

private:
    void initNavigationBar();
    void buildTable(int width, int height);
    void buildDriverStrip();
    void initContent();
    void registerNotifications();
    void resignNotifications();
    void sweepUnsent();
    void markReadOnAppear();

    void contentDidChange(bool inserted);
    void placeTable(const QRect& holder, const QRect& table);
    void animateHolderTo(const QRect& frame, std::function<void()> done);
    void updatePulseClock();
    bool visibleRowsNeedClock() const;

    QVariantMap commonParams() const;
    void send(const QVariantMap& params, const QString& file, const std::shared_ptr<ChatMessage>& message);
    std::shared_ptr<ChatMessage> storeOwnMessage(
        const QString& content, int type, const QString& path, const QVariant& additionalInfo);
    void toastInView(const char* text);

    void initEvaluteView();
    void openOrAlert(const QString& url, const QString& noPhoneTitle);
    QString passengerCountryCode() const;

    void initMapView();
    void attachMap();
    void updateOrderStatus();
    void chatTableDidMove(bool raised);
    void showPickupOnFirstAppearance();
    void driverPositionArrived(const QVariantMap& data);
    void updateLocation();
    void driverLocationFailed(const Error& error);
    void handleCommonError(const Error& error);

    void requestShareInfo();
    void advertsArrived(const QVariantMap& data);
    bool tuitionPending() const;
    void observeShareAndPayment();

    // Copied at construction; afterwards its QPointers follow the store and the sender.
    Services m_services;
    std::shared_ptr<HistroyList> m_histroyListItem;
    // Empty unless set; when set, orderId() prefers it.
    QString m_orderId;
    bool m_isNewRoom = false;
    QVariant m_advId;
    QString m_advName;
    QString m_showTip;
    bool m_isAssistant = false;
    // True between viewDidAppear and viewDidDisappear.
    bool m_appeared = false;

    FontTextMeasurer m_measurer;
    // Every tap on the screen, whatever it lands on, closes the rating drop-down; not a child object, so held here.
    std::unique_ptr<PassThroughTapRecognizer> m_backgroundTap;
    // The QPointers below read as null once their objects are deleted, whatever order teardown
    // takes, and the destructor's checks then skip them.
    QPointer<FetchedResultsController> m_fetchedResultsController;
    QPointer<ChatListModel> m_model;
    QPointer<ChatItemDelegate> m_itemDelegate;
    QPointer<ChatTableView> m_chatTable;
    QPointer<QWidget> m_tableHolder;
    QPointer<Button> m_hideTablePannel;
    QPointer<Button> m_hideTableBtn;
    QPointer<QPushButton> m_hiddenBtn;
    QPointer<ChatTableHeadView> m_infoHeader;
    QPointer<ChatControlView> m_chatControlPannel;
    QRect m_tableOrigFrame;
    // Together with m_tableOrigFrame, the list's lowered and raised frames; the raised frame's
    // size also sizes m_hiddenBtn.
    QRect m_tableRaisedFrame;
    Animation m_holderAnimation;
    Animation m_scrollAnimation;
    // 0 means no pulse timer is scheduled, which pulseClockRunning() reports.
    Scheduler::Handle m_pulseTimer = 0;
    Scheduler::Handle m_scrollLater = 0;

    QPointer<ConversationVoice> m_voice;
    QPointer<ImageView> m_speakBgView;
    QPointer<ImageView> m_speakPeakView;
    QPointer<ChatPhotoPreview> m_preview;
    Animation m_previewFade;
    // Both hold kNoSound until viewDidLoad creates the sound ids.
    SystemSound::SoundId m_playEndId = SystemSound::kNoSound;
    SystemSound::SoundId m_msgSentId = SystemSound::kNoSound;

    QPointer<ImageView> m_comtImgView;

    QPointer<MapView> m_mapView;
    QPointer<ImageView> m_mapFrame;
    QPointer<Button> m_locateButton;
    // Owned here; the destructor takes every annotation off the map before these members are
    // destroyed.
    std::unique_ptr<MapAnnotation> m_anno;
    std::unique_ptr<MapAnnotation> m_driverAnno;
    QGeoCoordinate m_selfCoordinate;
    QGeoCoordinate m_driverCoordinate;
    QGeoCoordinate m_centerCoordinate;
    // The window held before any status update; orderStatus() returns it.
    DriverPosition::Window m_orderStatus = DriverPosition::Window::TooEarly;
    // Non-zero while polling, which isPolling() reports.
    Scheduler::Handle m_pollTimer = 0;
    Scheduler::Handle m_popLater = 0;
    QPointer<LocationManager> m_locationManager;

    QString m_shareInfo;
    Image m_shareImage;
    QPointer<ActionSheet> m_shareSheet;

    QPointer<ChatAdvView> m_viewChatAdv;
    QVariantList m_marrayAdv;
    // Deleted in viewDidDisappear, after which the QPointer reads as null.
    QPointer<MapSearch> m_search;
    QPointer<QWidget> m_acceptAdv;
};

} // namespace lantu
