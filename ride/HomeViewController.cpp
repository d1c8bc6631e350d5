#include "ride/HomeViewController.h"

#include "app/AppNotifications.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/PanButtonView.h"
#include "foundation/ui/PanGestureRecognizer.h"
#include "foundation/ui/TapGestureRecognizer.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "ride/HomeLeftViewController.h"
#include "ride/HomeRightViewController.h"
#include "ride/HomeScreenRules.h"
#include "ride/QuickCallTaxiView.h"

#include <QEvent>

namespace lantu {

namespace {

const QString kPageName = QStringLiteral("HomeViewController");

} // namespace

HomeViewController::HomeViewController(QWidget* parent)
    : BaseViewController(parent)
    , m_resolution(std::make_unique<PickUpResolution>(PickUpResolution::Hooks {
          .issueMapRequest
          = [this](const QGeoCoordinate& point, quint64 lookup) { return issueReverseGeocode(point, lookup); },
          .show = [this](const QString& text) { setStartLabelText(text); },
          .cityFound = [this](const QString& city) { getClientConfigAndAd(city); },
      }))
{
}

// The recognisers go before the views they watch; the map and the location manager, which go with the
// views, hear nothing more.
HomeViewController::~HomeViewController()
{
    Scheduler::instance()->cancelAll(this);
    m_panGesture.reset();
    m_tapGesture.reset();
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
}

void HomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    resize(Screen::bounds().size());
    buildLayout();
    setTitleImageCustomSuperView(QStringLiteral("home_ico_logo.png"), m_viewHomeContent);
    m_isQueryLocation = 1;
    initMap();
    initFromView();
    initLocationManager();
    initHolderImages();
    initRequestModeViews();
    m_originHolderViewFrame = QRect();
    m_minHistoryItemNum
        = HomeScreenRules::minHistoryItemNum(Screen::bounds().height(), CnHelper::systemVersionNumber());
    initHistoryTable();
    initRecorderViews();
    initVoiceOrTextView();
    initSounds();
    m_startRecord = false;
    setStartLabelText(kFetchingAddressText);
    observeAtLoad();
    initQuickCallView();
    initSearchTip();
    initScrollInfoView();
    setIsLoggedIn(m_isLoggedIn);
}

void HomeViewController::observeAtLoad()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    center->addObserver(this, KeyboardNotifications::kTextDidChangeNotification,
        [this](const Notification& notification) { textfieldValueChanged(notification); });
    center->addObserver(this, AppNotifications::kCommentFinished,
        [this](const Notification& notification) { commentFinished(notification.userInfo); });
    // Registered after the application core's observers, so a sign-in has marked the screen signed in and
    // brought it back to the root before it goes on.
    center->addObserver(this, AppNotifications::kLoginOk, [this](const Notification&) { loginOk(); });
    center->addObserver(this, AppNotifications::kReceiveDriverCome, [this](const Notification&) { onDriverComing(); });
}

// The observers of the screen's time on screen; the pending calls of the first zoom end with it. The account
// notices open a screen or an alert of their own, which only the screen on show may do: a covered home screen
// would present over the screen on top, or lose its presentation to it.
void HomeViewController::registerNotifications()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    center->addObserver(this, KeyboardNotifications::kWillShowNotification,
        [this](const Notification& notification) { keyboardDidShow(notification); });
    center->addObserver(this, KeyboardNotifications::kWillHideNotification,
        [this](const Notification& notification) { keyboardDidHide(notification); });
    center->addObserver(
        this, Application::kDidBecomeActiveNotification, [this](const Notification&) { applicationDidBecomeActive(); });
    center->addObserver(this, Application::kWillResignActiveNotification,
        [this](const Notification&) { applicationWillResignActive(); });
    center->addObserver(this, Application::kDidEnterBackgroundNotification,
        [this](const Notification&) { applicationDidEnterBackground(); });
    center->addObserver(this, AppNotifications::kNameNotSet,
        [this](const Notification& notification) { userNameNotSet(notification); });
    center->addObserver(this, AppNotifications::kAccountInfo,
        [this](const Notification& notification) { userAccountInfo(notification); });
}

void HomeViewController::unRegisterNotifications()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    for (const QString& name : { KeyboardNotifications::kWillShowNotification,
             KeyboardNotifications::kWillHideNotification, Application::kDidBecomeActiveNotification,
             Application::kWillResignActiveNotification, Application::kDidEnterBackgroundNotification,
             AppNotifications::kNameNotSet, AppNotifications::kAccountInfo })
        center->removeObserver(this, name);
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_zoomRectCall);
    scheduler->cancel(m_zoomCompleteCall);
    scheduler->cancel(m_quickCallShowCall);
}

void HomeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    const Application* application = Application::sharedApplication();
    if (!m_mapView->delegate() && application->isInForeground())
        attachMapDelegate();
    if (!m_locationManager->delegate())
        m_locationManager->setDelegate(this);
    registerNotifications();
    startInfoAnimation();
    Analytics::instance()->beginLogPageView(kPageName);
}

void HomeViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    restorTouchView();
    checkFirstLoad();
    m_isUpdateLocation = true;
    catchUpLookup();
}

void HomeViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (m_locationManager->delegate())
        m_locationManager->setDelegate(nullptr);
    if (m_mapView->delegate()) {
        stopLocation();
        detachMapDelegate();
    }
    unRegisterNotifications();
    removeTouchEventAndView(false);
    Analytics::instance()->endLogPageView(kPageName);
}

void HomeViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    m_ctfFrom->clearFocus();
    stopInfoAnimation();
}

// Only while the home screen is the top screen of its navigation. The map may have moved while the screen did
// not listen (its window was hidden), and the pick-up catches up with it.
void HomeViewController::applicationDidBecomeActive()
{
    const NavigationController* navigation = navigationController();
    if (navigation && navigation->topViewController() != this)
        return;
    if (!m_mapView->delegate())
        attachMapDelegate();
    startLocation();
    catchUpLookup();
}

// Another window has the focus (the keyring's unlock prompt, say), while this one is still on show behind it:
// the pick-up goes on following the map and the passenger's position. Only a held talk button lets go: its
// release may never reach this window.
void HomeViewController::applicationWillResignActive()
{
    talkTouchUp();
}

// Hidden or minimised, the window shows nothing to follow.
void HomeViewController::applicationDidEnterBackground()
{
    if (m_mapView->delegate())
        detachMapDelegate();
    stopLocation();
}

bool HomeViewController::hasSession() const
{
    return m_isLoggedIn && !CnHelper::isEmpty(CnLoginInfo::instance()->uid());
}

void HomeViewController::setIsLoggedIn(bool loggedIn)
{
    m_isLoggedIn = loggedIn;
    if (!isViewLoaded())
        return;
    if (loggedIn) {
        // Without a session yet (the keychain has still to give it), the screen offers neither the menus nor
        // the sign-in.
        if (!CnHelper::isEmpty(CnLoginInfo::instance()->uid()))
            initTouchView();
        else
            setRightButtonNilCustom();
    } else {
        if (NavigationController* navigation = navigationController())
            navigation->setNavigationBarHiddenAnimated(true, false);
        m_rootSlide.stop();
        placeRoot(0);
        removeTouchEventAndView(true);
        setLeftButtonNilCustom();
        setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction({
            .title = QStringLiteral("一键登录"),
            .superview = m_viewHomeContent,
            .action = [this] { gotoLogin(m_btnRight); },
        });
    }
    m_historyList.clear();
}

// Before the first zoom the screen asks for the taxis around the passenger, whose answer releases the
// zoom; afterwards it comes back to the passenger's stored position and asks again for the taxis there: the
// passenger may have walked meanwhile (less than the distance that asks on its own), and the taxis of the
// last answer would stand around a place the map no longer shows while the ticker still counts them. The
// screen's own fixes stopped while it was covered, so where the passenger is now comes with the first fix
// after this; when that fix moves the pin, the taxis are asked for again there.
void HomeViewController::checkFirstLoad()
{
    if (!m_isNotFirstLoad) {
        addCenterAnnotation();
        sendMapCenterToFront();
        getNearbyDrivers();
        return;
    }
    m_mapView->setCenterCoordinate(OwnPositionTracker::storedLastPosition(), true);
    sendMapCenterToFront();
    getNearbyDrivers();
    m_taxis.awaitFix();
    // Leaving the screen between the first zoom and the quick-call buttons' show cancelled the show; with a
    // city known and no buttons up, it is due again.
    Scheduler* scheduler = Scheduler::instance();
    if (!m_city.isEmpty() && m_qcView && !m_qcView->isShowIng() && !scheduler->isActive(m_quickCallShowCall))
        m_quickCallShowCall = scheduler->singleShot(kQuickCallShowMs, this, [this] { showQuickCallTaxi(); });
}

void HomeViewController::zoomRect()
{
    if (m_isZoomComplate)
        return;
    if (m_headContainer->isHidden()) {
        m_headContainer->show();
        setPinVisible(true);
    }
    if (m_mapView->zoomLevel() != kFirstZoomLevel)
        m_mapView->setZoomLevel(kFirstZoomLevel);
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_zoomCompleteCall);
    scheduler->cancel(m_quickCallShowCall);
    m_zoomCompleteCall = scheduler->singleShot(kZoomCompleteMs, this, [this] { setZoomComplate(); });
    m_quickCallShowCall = scheduler->singleShot(kQuickCallShowMs, this, [this] { showQuickCallTaxi(); });
    catchUpLookup();
}

// The address lookup follows the end of each map movement, which the map reports only to its delegate. The
// first zoom may move nothing (the map was already at that level), and a movement may end while the screen is
// not the delegate (another screen covers it, or its window is hidden or minimised): the pick-up would stay
// unresolved, or describe a point no longer under the pin, until the passenger moved the map. So the drop and
// the lookup run for the centre as soon as the screen has the map again.
void HomeViewController::catchUpLookup()
{
    const bool due = m_resolution->lookup() == 0 || m_movementUnheard;
    if (!due || m_pinView->isHidden() || !pinIsIdle() || m_mapView->isMoving() || !m_mapView->delegate())
        return;
    m_movementUnheard = false;
    liftAndDropPin([this] { afterDrop(true); });
}

void HomeViewController::setZoomComplate()
{
    m_isZoomComplate = true;
    m_isNotFirstLoad = true;
}

// The pick-up field's own editing events stand in for the text field's delegate.
bool HomeViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ctfFrom.data()) {
        if (event->type() == QEvent::FocusIn)
            textFieldShouldBeginEditing();
        else if (event->type() == QEvent::FocusOut)
            textFieldDidEndEditing();
    }
    return BaseViewController::eventFilter(watched, event);
}

} // namespace lantu
