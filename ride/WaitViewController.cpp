/*
 * Sets up the waiting screen and runs its lifetime. The constructor claims the current active
 * order. viewDidLoad builds the layout, the ticker, the order and the map, then starts polling.
 * The appearing and disappearing callbacks attach and detach the map, run and stop the ticker, and
 * schedule or cancel the nearby-driver call. Notifications for acceptance, expiry and application
 * activity are registered on load and removed on destruction. Closing goes through dismissSelf or
 * viewDidDisappear, both of which terminate the order.
 */
#include "ride/WaitViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "ride/ClientConfigStore.h"

namespace lantu {

namespace {

constexpr int kPanelHeight = 64;
constexpr int kBottomBarHeight = 60;
constexpr int kButtonHeight = 40;

// Null when there is no application or its delegate is not an AppDelegate; callers then skip the
// store.
StoreOperations* storeOperations()
{
    Application* application = Application::sharedApplication();
    AppDelegate* app = application ? dynamic_cast<AppDelegate*>(application->delegate()) : nullptr;
    return app ? app->storeOperations() : nullptr;
}

} // namespace

AppDelegate* WaitViewController::appDelegate()
{
    Application* application = Application::sharedApplication();
    return application ? dynamic_cast<AppDelegate*>(application->delegate()) : nullptr;
}

WaitViewController::WaitViewController(const QString& orderId, QWidget* parent)
    : BaseViewController(parent)
    , m_orderId(orderId)
{
    // An empty id leaves the store's current active order as it was.
    if (!CnHelper::isEmpty(orderId)) {
        if (StoreOperations* store = storeOperations())
            store->setCurrentActiveOrderId(orderId);
    }
}

// The current active order is left alone: it names this order only while the screen shows, and whatever
// shows next sets its own.
WaitViewController::~WaitViewController()
{
    // Observers go first, so no notification lambda runs against a screen being torn down.
    resignNotifications();
    stopInfoAnimation();
    Scheduler::instance()->cancel(m_nearbyCall);
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    // Clears the alert's delegate before dismissing it, so the alert no longer points at this
    // object.
    removeAlertView();
}

// The order matters. The configuration must exist before buildLayout reads "ptitle". The widgets
// must exist before makeOrder, showPrice and initMap use them. buildButtons needs the row that
// makeOrder provides.
void WaitViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    ensureClientConfig();
    buildLayout();
    buildTicker();
    registerNotifications();
    makeOrder();
    showPrice();
    initMap();
    setTitleText(Localization::text("等待司机接单"));
    // Pushes the panel down by its own height onto the bottom bar's band, hidden behind it.
    // Example: 560 high, panel y 436 becomes 496, inside the bar at 500..560.
    m_holderView->move(m_holderView->x(), m_holderView->y() + m_holderView->height());
    buildButtons();
    m_hanged = false;
    // Example: a step of 5 titles the button "+5" followed by the localized currency word.
    m_order->setStep(WaitingOrder::addStep(clientConfig()));
    m_setPriceButton->setTitle(
        QStringLiteral("+%1%2").arg(m_order->step()).arg(Localization::text("元")), Button::State::Normal);
    // Polling starts last, once the order, price and map are in place.
    m_order->start(m_pollingDuration);
}

// Without a configuration from the service the stored one serves, or the defaults; either is then held.
void WaitViewController::ensureClientConfig()
{
    AppDelegate* app = appDelegate();
    if (app && app->clientConfig().isEmpty())
        app->setClientConfig(ClientConfigStore::getClientConfig(std::nullopt));
}

// An empty configuration counts as none, which the ticker treats as allowing the panel.
std::optional<QVariantMap> WaitViewController::clientConfig() const
{
    AppDelegate* app = appDelegate();
    if (!app || app->clientConfig().isEmpty())
        return std::nullopt;
    return app->clientConfig();
}

// The ticker strip under the bar, the map below it, the tip panel that rises from behind the bottom bar,
// and the bottom bar with cancel (and, for a booking, filing it in the history), always reachable.
void WaitViewController::buildLayout()
{
    const QRect screen = Screen::bounds();
    // The screen's view starts below the navigation bar.
    const int height = screen.height() - CnHelper::getNavigationBarHeight();
    QWidget* root = view();
    m_bottomBar = new ImageView(root);
    m_bottomBar->setImage(Image::named(QStringLiteral("bottom_bg")));
    // The bar takes touches itself instead of letting them through to the map beneath.
    m_bottomBar->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_bottomBar->setGeometry(0, height - kBottomBarHeight, screen.width(), kBottomBarHeight);
    m_holderView = new ImageView(root);
    // The panel's rounded corners keep their size however wide the panel is.
    m_holderView->setImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
        QStringLiteral("information_bg"), Image::edgeInsets(7, 7, 7, 7)));
    m_holderView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The panel sits directly above the bottom bar. Example: height 560 puts the bar at 500 and
    // the panel at 436.
    m_holderView->setGeometry(0, height - kBottomBarHeight - kPanelHeight, screen.width(), kPanelHeight);
    // Kept under the bar, so it stays hidden until raisePanel moves it up.
    m_holderView->stackUnder(m_bottomBar);
    auto* title = new Label(m_holderView);
    // Uses the configured "ptitle", or the localized default when there is no configuration or no
    // such key.
    title->setText(clientConfig()
                       .value_or(QVariantMap())
                       .value(QStringLiteral("ptitle"), Localization::text("小费金额"))
                       .toString());
    title->setFont(Font::systemFontOfSize(15));
    title->setGeometry(16, 12, 90, kButtonHeight);
    m_priceTitle = title;
    m_priceLabel = new Label(m_holderView);
    m_priceLabel->setFont(Font::boldSystemFontOfSize(22));
    m_priceLabel->setTextColor(QColor(240, 120, 16));
    m_priceLabel->setGeometry(110, 12, 60, kButtonHeight);
    m_setPriceButton = new Button(m_holderView);
    m_setPriceButton->setGeometry(screen.width() - 116, 12, 100, kButtonHeight);
    connect(m_setPriceButton, &Button::clicked, this, &WaitViewController::add5Pressed);
    m_cancelButton = new Button(m_bottomBar);
    m_cancelButton->setTitle(Localization::text("取消打车"), Button::State::Normal);
    connect(m_cancelButton, &Button::clicked, this, &WaitViewController::cancelOrder);
    m_hangButton = new Button(m_bottomBar);
    m_hangButton->setTitle(Localization::text("放入历史"), Button::State::Normal);
    connect(m_hangButton, &Button::clicked, this, &WaitViewController::hangDateOrder);
    m_locateButton = new Button(root);
    m_locateButton->setImage(Image::named(QStringLiteral("home_btn_location")), Button::State::Normal);
    m_locateButton->setImage(Image::named(QStringLiteral("home_btn_location_press")), Button::State::Highlighted);
    connect(m_locateButton, &Button::clicked, this, &WaitViewController::locatePressed);
}

void WaitViewController::buildButtons()
{
    const QRect screen = Screen::bounds();
    // A missing row counts as not booked.
    const bool booked = m_row && m_row->isdated();
    const int margin = 16;
    // Example, width 375: booked gives two buttons 163 wide, cancel at x 16 and hang at x 195.
    // Otherwise cancel is 343 wide. Both sit 10 from the bar's top.
    const int cancelWidth = booked ? (screen.width() - 3 * margin) / 2 : screen.width() - 2 * margin;
    m_cancelButton->setGeometry(margin, (kBottomBarHeight - kButtonHeight) / 2, cancelWidth, kButtonHeight);
    m_hangButton->setGeometry(
        2 * margin + cancelWidth, (kBottomBarHeight - kButtonHeight) / 2, cancelWidth, kButtonHeight);
    // The hang button gets its geometry either way but shows only for a booking.
    m_hangButton->setVisible(booked);
    const QMarginsF redCaps = Image::edgeInsets(0, 7, 0, 7);
    const QColor shadow(124, 47, 45);
    for (Button* button : { m_cancelButton, m_hangButton }) {
        button->setBackgroundImage(
            CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("butten_red_normal"), redCaps),
            Button::State::Normal);
        button->setBackgroundImage(
            CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("butten_red_press"), redCaps),
            Button::State::Highlighted);
        button->setTitleShadowColor(shadow, Button::State::Normal);
        button->setTitleShadowColor(shadow, Button::State::Highlighted);
    }
    const Image markup = CnHelperViews::resizeSourceWithImageNameWithInsets(
        QStringLiteral("price markup_icon"), Image::edgeInsets(0, 6, 0, 6));
    m_setPriceButton->setBackgroundImage(markup, Button::State::Normal);
    m_setPriceButton->setBackgroundImage(markup, Button::State::Highlighted);
    setBackButtonItemNil();
}

void WaitViewController::registerNotifications()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    // The lambdas capture this. They stay valid because the destructor removes every observer.
    center->addObserver(this, AppNotifications::kReceiveDriverCome,
        [this](const Notification& notification) { onReceiveDriverCome(notification.userInfo); });
    center->addObserver(this, AppNotifications::kReceiveOrderExpire,
        [this](const Notification& notification) { onOrderExpired(notification.userInfo); });
    center->addObserver(
        this, Application::kDidBecomeActiveNotification, [this](const Notification&) { applicationDidBecomeActive(); });
    center->addObserver(this, Application::kWillResignActiveNotification,
        [this](const Notification&) { applicationWillResignActive(); });
    // Marks the observers as registered, so removal happens once only.
    m_notificationsOn = true;
}

void WaitViewController::resignNotifications()
{
    if (!m_notificationsOn)
        return;
    NotificationCenter::defaultCenter()->removeObserver(this);
    m_notificationsOn = false;
}

void WaitViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    Analytics::instance()->beginLogPageView(kPageName);
    attachMap();
    addUserAnotation();
    // The nearby-driver request is rescheduled on each appearance, two seconds out.
    scheduleNearbyDrivers();
}

void WaitViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    startInfoAnimation();
}

void WaitViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    detachMap();
    stopInfoAnimation();
    // Polling and the nearby call stop here, but the order is terminated only in viewDidDisappear.
    Scheduler::instance()->cancel(m_nearbyCall);
    if (m_order)
        m_order->stopPolling();
    Analytics::instance()->endLogPageView(kPageName);
}

// Nothing covers this screen but the conversation it hands over to, so gone from sight it has ended, even
// when the application closed its presentation (a sign-out): an acceptance posted before it is destroyed
// must not push a conversation onto the closed navigation. The current active order is cleared only while
// it still names this order: another screen may have set its own meanwhile.
void WaitViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (m_order)
        m_order->terminate();
    StoreOperations* store = storeOperations();
    if (store && store->currentActiveOrderId() == m_orderId)
        store->setCurrentActiveOrderId(QString());
}

void WaitViewController::dismissSelf(bool animated)
{
    // Terminating first keeps getNearbyDrivers and the ticker restarts, which check terminated(),
    // from running again.
    if (m_order)
        m_order->terminate();
    stopInfoAnimation();
    Scheduler::instance()->cancel(m_nearbyCall);
    dismissViewControllerAnimatedCompletion(animated);
}

// "完成" after a cancel came too late: the row stays, so the acceptance still on its way fills it.
void WaitViewController::finish()
{
    if (m_order)
        m_order->finish();
    dismissSelf(true);
}

void WaitViewController::removeAlertView(bool animated)
{
    // The QPointer reads null once the alert is destroyed elsewhere, so nothing is dismissed
    // twice.
    if (!m_activeAlert)
        return;
    AlertView* alert = m_activeAlert;
    // Cleared and detached before dismissing, so the dismissal with index -1 reports no click to
    // this screen.
    m_activeAlert = nullptr;
    alert->setDelegate(nullptr);
    alert->dismissWithClickedButtonIndexAnimated(-1, animated);
}

void WaitViewController::showAlert(AlertView* alert)
{
    // Only the latest alert is tracked, and removeAlertView dismisses just that one.
    m_activeAlert = alert;
    alert->show();
}

} // namespace lantu
