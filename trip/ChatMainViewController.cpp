/*
 * Runs the conversation screen's life cycle. Services come from the application or from the
 * caller. viewDidLoad builds the header, map, navigation bar, list, input panel, voice parts and
 * sounds, then seeds and sweeps the stored messages. The appear and disappear callbacks hook up
 * and release the map, location, status bar, active-order id and pulse clock in pairs. The
 * notification observers, scheduled callbacks and the sender callback registered here are removed
 * in the destructor. The properties set before the view loads (history item, order id, new-room
 * flag) decide which navigation bar is built and whether a header and map are made.
 */
#include "trip/ChatMainViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/CnMsgSendCenter.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/FetchedResultsController.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/PassThroughTapRecognizer.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSearch.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "trip/ChatControlView.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatPhotoPreview.h"
#include "trip/ChatSendRules.h"
#include "trip/ChatTableHeadView.h"
#include "trip/ChatTableView.h"
#include "trip/ConversationVoice.h"

#include <QListView>
#include <QPushButton>

namespace lantu {

namespace {

const QString kPageName = QStringLiteral("ChatMainViewController");
const QSize kFinishRideSize(73, 29);
// As far from the bar's right edge as the app's other right bar buttons.
constexpr int kBarEdgeMargin = 10;

// The new room's "完成打车": a button of a fixed size that holds its bold title whole.
Button* makeFinishRideButton(QObject* context, std::function<void()> action)
{
    auto* button = new Button;
    button->resize(kFinishRideSize);
    // The button is right-aligned in the bar: x is the screen width less the button width and the
    // margin, so a 320-wide screen puts it at 320 − 73 − 10 = 237.
    button->move(Screen::kWidth - kFinishRideSize.width() - kBarEdgeMargin, 0);
    // The same caps serve both the normal and the pressed images.
    const QMarginsF caps = Image::edgeInsets(0, 5, 0, 5);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("button_end.png"), caps),
        Button::State::Normal);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("button_end_press.png"), caps),
        Button::State::Highlighted);
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(15));
    button->setTitleColor(Qt::black, Button::State::Normal);
    button->setTitleColor(Qt::black, Button::State::Highlighted);
    button->setTitleShadowColor(Qt::white, Button::State::Normal);
    button->titleLabel()->setShadowOffset({ 0, -1 });
    button->setTitle(Localization::text("完成打车"), Button::State::Normal);
    View::setTag(button, BaseViewController::kRightButtonTag);
    // With the screen as the context object, Qt drops the connection when the screen is destroyed.
    QObject::connect(button, &Button::clicked, context, std::move(action));
    return button;
}

} // namespace

ChatMainViewController::ChatMainViewController(QWidget* parent)
    : ChatMainViewController(applicationServices(), parent)
{
}

ChatMainViewController::ChatMainViewController(const Services& services, QWidget* parent)
    : BaseViewController(parent)
    , m_services(services)
{
}

ChatMainViewController::~ChatMainViewController()
{
    // The panel goes with the screen's children, after the screen: a hold it ends then tells nobody.
    if (m_chatControlPannel)
        m_chatControlPannel->setDelegate(nullptr);
    // Observers and scheduled callbacks are removed early, so none of them runs against members
    // that are being torn down.
    resignNotifications();
    Scheduler::instance()->cancelAll(this);
    stopLocation();
    // The map goes with the screen's children, after the pins it shows.
    if (m_mapView)
        m_mapView->removeAnnotations(m_mapView->annotations());
    // The sender may already be gone at the end of a run; the QPointer is then null and nothing is
    // removed.
    if (m_services.sender)
        m_services.sender->removeCallback(this);
    // The preview lies on the window, above every screen.
    delete m_preview;
}

ChatMainViewController::Services ChatMainViewController::applicationServices()
{
    AppDelegate* app = AppDelegate::sharedDelegate();
    // With no application object, every service is left empty, and each use checks for that.
    if (!app)
        return {};
    // Each lambda captures the application object by pointer; the store and the sender are kept in
    // QPointers.
    return { .store = app->storeOperations(),
        .sender = app->msgSendCenter(),
        .enableStatusBar = [app](bool enabled) { app->enableStatusBar(enabled); },
        .clearStatusBar = [app] { app->clearStatusBar(); },
        .gotoHomeView = [app] { app->gotoHomeView(); },
        .setCurrentLocation = [app](const Coordinate& location) { app->setCurrentLocation(location); },
        .makeAdPage = applicationAdPageMaker() };
}

QString ChatMainViewController::orderId() const
{
    // An order id set directly takes priority, then the history item's order id; the result is
    // empty when neither is set.
    if (!m_orderId.isEmpty() || !m_histroyListItem)
        return m_orderId;
    return m_histroyListItem->orderid();
}

void ChatMainViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    if (m_services.clearStatusBar)
        m_services.clearStatusBar();
    if (m_services.sender)
        m_services.sender->addCallbackCallback(this, [this](int outcome) { msgCallback(outcome); });
    registerNotifications();
    // This is derived here rather than set by a setter, because the header, map, navigation bar
    // and panel below depend on it. The history item must therefore be set before the view loads.
    m_isAssistant = m_histroyListItem && m_histroyListItem->orderid() == HistroyList::kAssistantOrderId;
    if (!m_isAssistant) {
        m_infoHeader = new ChatTableHeadView(this);
        m_infoHeader->setGeometry(0, 0, 320, 121);
        m_infoHeader->setDriverInfo(m_histroyListItem);
        // The map is made only for a driver conversation that has a history item.
        if (m_histroyListItem)
            initMapView();
    }
    initNavigationBar();
    initAdvView();
    const int width = Screen::kWidth;
    const int height = Screen::bounds().height();
    buildTable(width, height);
    // The panel is 51 high with its top 115 above the screen's bottom: a 480-high screen puts it
    // at y = 365.
    m_chatControlPannel = new ChatControlView(QRect(0, height - 115, width, 51), m_isAssistant, this);
    m_chatControlPannel->setDelegate(this);
    m_chatTable->setCoveringView(m_chatControlPannel);
    m_hiddenBtn = new QPushButton(m_chatTable);
    // Sized to the raised list and hidden at first; while it is shown over the list, a tap on it
    // closes the keyboard.
    m_hiddenBtn->setGeometry(QRect(QPoint(0, 0), m_tableRaisedFrame.size()));
    m_hiddenBtn->setFlat(true);
    m_hiddenBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    connect(m_hiddenBtn, &QPushButton::clicked, this, [this] { hideTheKeyboard(); });
    m_hiddenBtn->hide();
    // The voice part must exist before initContent runs and before the play-end sound id is handed
    // to it below.
    m_voice = new ConversationVoice(this, this);
    m_speakBgView = new ImageView(Image::named(QStringLiteral("hold_to_speak")), this);
    m_speakBgView->setGeometry(78, 110, 163, 163);
    m_speakPeakView = new ImageView(m_speakBgView);
    m_speakPeakView->setGeometry(45, 30, 74, 42);
    m_speakBgView->hide();
    // initContent reads m_model, so it must come after the list is built.
    initContent();
    SystemSound* sounds = SystemSound::instance();
    m_playEndId = sounds->createSystemSoundId(QStringLiteral(":/sounds/play_end.wav"));
    m_msgSentId = sounds->createSystemSoundId(QStringLiteral(":/sounds/msg_sent.wav"));
    // Only the play-end sound goes to the voice part; the sent sound stays with the screen.
    m_voice->setPlayEndId(m_playEndId);
    initEvaluteView();
    m_backgroundTap
        = std::make_unique<PassThroughTapRecognizer>(this, [this](PassThroughTapRecognizer*) { backgroundTaped(); });
    // While the hint is still pending, the acceptance pop-up is not built; viewDidAppear shows the
    // hint instead.
    if (!tuitionPending())
        initAcceptAdv();
    // Location starts on load and starts again each time the application becomes active.
    startLocation();
}

// The greeting of a new assistant conversation, the own messages an earlier run left sending, raising the
// list when unread messages wait, and marking them read.
void ChatMainViewController::initContent()
{
    StoreOperations* store = m_services.store;
    // Nothing is seeded without a store or a history item, and sweepUnsent relies on this guard
    // because it uses the store unchecked.
    if (!store || !m_histroyListItem)
        return;
    LocalStore* context = store->managedObjectContext();
    // Only an empty assistant conversation gets the greeting, so reopening it does not add a
    // second one.
    if (m_isAssistant && m_model->rowCount() == 0) {
        const std::shared_ptr<ChatMessage> greeting
            = store->addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
                { .content = Localization::text(kGreeting),
                    .side = ChatMessage::SideDriver,
                    .type = ChatMessage::TypeText,
                    .additionalInfo = 0.0,
                    .upTime = Scheduler::instance()->nowSeconds(),
                    .item = m_histroyListItem,
                    .isReceive = true });
        if (greeting) {
            // The greeting is stored as received and done, and saved at once, before the sweep
            // reads the controller's objects.
            greeting->setState(ChatMessage::StateDone);
            context->save();
        }
    }
    sweepUnsent();
    // Waiting unread messages raise the list at once, without animation; the count is read here,
    // before the read marks below reset it.
    if (m_histroyListItem->unread() > 0)
        showChatTable(true, false);
    m_histroyListItem->setReadExceptAudio(context);
    m_histroyListItem->setUnread(0);
    context->save();
}

void ChatMainViewController::sweepUnsent()
{
    CnMsgSendCenter* sender = m_services.sender;
    QList<std::shared_ptr<ChatMessage>> messages;
    for (qsizetype i = 0; i < m_fetchedResultsController->count(); ++i)
        messages.append(m_fetchedResultsController->objectAt<ChatMessage>(i));
    const auto changed = ChatSendRules::markUnsentFailed(messages,
        [sender](const std::shared_ptr<ChatMessage>& message) { return sender && sender->isSending(message); });
    if (!changed.isEmpty())
        m_services.store->managedObjectContext()->save();
}

void ChatMainViewController::initNavigationBar()
{
    // There are three bars: the assistant's with a hotline button, a new room's with no back
    // button and a finish button, and an existing conversation's with a rating button. Each branch
    // returns.
    if (m_isAssistant) {
        // An assistant screen without a history item gets an empty title.
        setTitleText(m_histroyListItem ? m_histroyListItem->taxino() : QString());
        setBackButtonItem(Localization::text("返回"));
        setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
            { .title = Localization::text("客服热线"),
                .normal = QStringLiteral("chat_button_end.png"),
                .down = QStringLiteral("chat_button_end_press.png"),
                .content = QStringLiteral("assistant_ico_phone.png"),
                .titleColor = QColor(106, 57, 6),
                .titleFont = Font::systemFontOfSize(12),
                .shadowColor = QColor(255, 241, 180),
                .action = [this] { callCustomService(); } });
        return;
    }
    if (m_isNewRoom) {
        setTitleText(Localization::text("准备上车"));
        setBackButtonItemNil();
        navigationItem()->setRightBarButtonItem(
            new BarButtonItem(makeFinishRideButton(this, [this] { finishOrder(); })));
        return;
    }
    setTitleText(m_histroyListItem ? m_histroyListItem->taxino() : QString());
    // Both this button and the new room's finish button lead to finishOrder.
    setRightButtomItemAction(Localization::text(" 修改评价 "), [this] { finishOrder(); });
}

void ChatMainViewController::registerNotifications()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    center->addObserver(this, AppNotifications::kTCPDataReceived,
        [this](const Notification& notification) { onReceivePushData(notification.userInfo); });
    center->addObserver(this, Application::kDidBecomeActiveNotification, [this](const Notification&) {
        // The map's delegate is dropped on resign-active and on disappearance, so it is reattached
        // here only when it is missing.
        if (m_mapView && !m_mapView->delegate())
            attachMap();
        startLocation();
    });
    center->addObserver(this, Application::kWillResignActiveNotification, [this](const Notification&) {
        if (m_mapView)
            m_mapView->setDelegate(nullptr);
        stopLocation();
    });
    observeShareAndPayment();
}

void ChatMainViewController::resignNotifications()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

void ChatMainViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (m_services.enableStatusBar)
        m_services.enableStatusBar(true);
    refreshBackButton();
    Analytics::instance()->beginLogPageView(kPageName);
    // Reattached on every appearance, matching viewWillDisappear, which drops the map's delegate.
    attachMap();
}

void ChatMainViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    m_appeared = true;
    // While the screen is visible, the store holds this order as the active one; viewDidDisappear
    // clears it with an empty id.
    if (m_services.store && m_histroyListItem)
        m_services.store->setCurrentActiveOrderId(m_histroyListItem->orderid());
    markReadOnAppear();
    // For a new room, the back button is removed again after the appearance.
    if (m_isNewRoom)
        setBackButtonItemNil();
    // Only an existing conversation jumps to its latest message.
    if (!m_isNewRoom)
        scrollToBottomAnimated(false);
    updatePulseClock();
    if (!m_isAssistant)
        showPickupOnFirstAppearance();
    requestShareInfo();
    // The pending hint is shown here, after the appearance, because viewDidLoad skipped the
    // acceptance pop-up for it.
    if (tuitionPending())
        initTuition(true);
    if (m_viewChatAdv)
        m_viewChatAdv->startInfoAnimation();
}

// Messages that came while the screen was being pushed or covered were stored unread.
void ChatMainViewController::markReadOnAppear()
{
    if (!m_services.store || !m_histroyListItem)
        return;
    LocalStore* context = m_services.store->managedObjectContext();
    // Nothing is written when both the stored unread messages and the item's counter are zero.
    if (m_histroyListItem->unreadMessageCount(context) == 0 && m_histroyListItem->unread() == 0)
        return;
    m_histroyListItem->setReadExceptAudio(context);
    m_histroyListItem->setUnread(0);
    context->save();
}

void ChatMainViewController::viewWillDisappear(bool animated)
{
    Analytics::instance()->endLogPageView(kPageName);
    // The map stops calling into the screen while it is hidden; viewWillAppear or becoming active
    // reattaches it.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    BaseViewController::viewWillDisappear(animated);
}

void ChatMainViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    m_appeared = false;
    if (m_services.enableStatusBar)
        m_services.enableStatusBar(false);
    if (m_voice)
        m_voice->stopProximityMonitoring();
    // Clears the active order that viewDidAppear set.
    if (m_services.store)
        m_services.store->setCurrentActiveOrderId(QString());
    updatePulseClock();
    // Polling for the driver's position stops while the screen is out of view.
    stopQueryDriverLocation();
    if (m_viewChatAdv)
        m_viewChatAdv->stopInfoAnimation();
    // A lookup still under way is dropped with its search.
    delete m_search;
}

ChatListModel* ChatMainViewController::listModel() const
{
    return m_model;
}

QListView* ChatMainViewController::chatTable() const
{
    return m_chatTable;
}

ChatItemDelegate* ChatMainViewController::itemDelegate() const
{
    return m_itemDelegate;
}

ChatControlView* ChatMainViewController::chatControlPannel() const
{
    return m_chatControlPannel;
}

ConversationVoice* ChatMainViewController::voice() const
{
    return m_voice;
}

QWidget* ChatMainViewController::tableHolder() const
{
    return m_tableHolder;
}

QWidget* ChatMainViewController::speakBgView() const
{
    return m_speakBgView;
}

QPushButton* ChatMainViewController::hiddenBtn() const
{
    return m_hiddenBtn;
}

} // namespace lantu
