/*
 * Builds the app delegate's components and links them to each other, forwards the app-wide
 * accessors to those components, and keeps the helpers for the home navigation. The constructor's
 * list takes references to earlier members, so it relies on the declaration order: store
 * operations, push session, life cycle, ringer, pushed events, media downloads, then session. The
 * destructor cuts every link back to this object before the members are destroyed. makeRoot and
 * jumpHome are the only places here that change the window's root or the home stack.
 */
#include "app/AppDelegate.h"

#include "app/AppLifecycle.h"
#include "app/CnMsgSendCenter.h"
#include "app/CrashController.h"
#include "app/GuidesViewController.h"
#include "app/HomeScreen.h"
#include "app/LoadingViewController.h"
#include "app/MediaDownloads.h"
#include "app/MessageRinger.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/RideServices.h"
#include "app/SignedInSession.h"
#include "app/StatusBarWindow.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/AppSettings.h"
#include "platform/RatingPrompt.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

namespace lantu {

AppDelegate::AppDelegate(RideServices* rideServices, QObject* parent)
    : QObject(parent)
    , m_rideServices(rideServices)
    , m_storeOperations(std::make_unique<StoreOperations>())
    , m_pushSession(std::make_unique<PushSession>([this] { return isGuideShown(); }))
    , m_lifecycle(std::make_unique<AppLifecycle>(
          Application::sharedApplication()->backgroundTasks(), *m_pushSession, *m_storeOperations))
    , m_messageRinger(std::make_unique<MessageRinger>(*m_lifecycle))
    , m_pushedEvents(std::make_unique<PushedEvents>(*m_storeOperations, *m_lifecycle, *m_messageRinger))
    , m_mediaDownloads(std::make_unique<MediaDownloads>(*m_storeOperations, *m_messageRinger))
    , m_session(std::make_unique<SignedInSession>(*m_storeOperations, *m_pushSession, *m_pushedEvents))
{
    // The push session feeds the pushed events, and both the pushed events and the session report
    // to this object.
    m_pushSession->setDelegate(m_pushedEvents.get());
    m_pushedEvents->setDelegate(this);
    m_pushedEvents->setMediaFetcher(m_mediaDownloads.get());
    m_pushedEvents->setNotificationSender(this);
    m_mediaDownloads->setNotificationSender(this);
    m_session->setDelegate(this);
    // The ride services serve as the session's address memory.
    m_session->setAddressMemory(m_rideServices);
    m_session->setNotificationSender(this);
}

AppDelegate::~AppDelegate()
{
    // These links are cut in the body, before the members go in reverse declaration order.
    m_pushSession->setDelegate(nullptr);
    m_pushedEvents->setDelegate(nullptr);
    m_pushedEvents->setMediaFetcher(nullptr);
    m_session->setDelegate(nullptr);
    m_session->setAddressMemory(nullptr);
    CrashController* capture = CrashController::sharedInstance();
    // The crash controller is a singleton that outlives this object, so it is cleared only if it
    // still points here.
    if (capture->delegate() == this)
        capture->setDelegate(nullptr);
    CnNetworkEngine::sharedInstance()->clearDelegate(this);
    // The window and its screens go while the components still exist.
    m_window.reset();
}

AppDelegate* AppDelegate::sharedDelegate()
{
    // The result is null when the application's delegate is of another class.
    return dynamic_cast<AppDelegate*>(Application::sharedApplication()->delegate());
}

void AppDelegate::initialize()
{
    // The rating prompt shows once, with every use, day and event threshold set to zero.
    RatingPrompt::instance()->configure({
        .applicationBundleId = AppSettings::value(kBundleIdKey, QStringLiteral(LANTU_BUNDLE_ID)),
        .onlyPromptIfLatestVersion = false,
        .promptAtLaunch = false,
        .promptOnce = true,
        .usesUntilPrompt = 0,
        .daysUntilPrompt = 0,
        .eventsUntilPrompt = 0,
    });
}

Window* AppDelegate::window() const
{
    return m_window.get();
}

HomeScreen* AppDelegate::homeViewController() const
{
    // The home screen is stored as a plain ViewController, so this is null if the ride services
    // made a different kind of screen.
    return dynamic_cast<HomeScreen*>(m_homeViewController.data());
}

NavigationController* AppDelegate::rootNaviViewController() const
{
    return m_rootNaviViewController;
}

StatusBarWindow* AppDelegate::customWindow() const
{
    return m_customWindow;
}

LoadingViewController* AppDelegate::loadingVC() const
{
    return m_loadingVC;
}

CnMsgSendCenter* AppDelegate::msgSendCenter() const
{
    return m_msgSendCenter;
}

StoreOperations* AppDelegate::storeOperations() const
{
    return m_storeOperations.get();
}

PushSession* AppDelegate::pushSession() const
{
    return m_pushSession.get();
}

PushedEvents* AppDelegate::pushedEvents() const
{
    return m_pushedEvents.get();
}

MediaDownloads* AppDelegate::mediaDownloads() const
{
    return m_mediaDownloads.get();
}

SignedInSession* AppDelegate::signedInSession() const
{
    return m_session.get();
}

std::shared_ptr<HistroyList> AppDelegate::lastAcceptedDateOrder() const
{
    return m_pushedEvents->lastAcceptedDateOrder();
}

void AppDelegate::setLastAcceptedDateOrder(const std::shared_ptr<HistroyList>& row)
{
    m_pushedEvents->setLastAcceptedDateOrder(row);
}

MessageRinger* AppDelegate::messageRinger() const
{
    return m_messageRinger.get();
}

QString AppDelegate::currentActiveOrderId() const
{
    return m_storeOperations->currentActiveOrderId();
}

void AppDelegate::setCurrentActiveOrderId(const QString& orderId)
{
    m_storeOperations->setCurrentActiveOrderId(orderId);
}

Coordinate AppDelegate::currentLocation() const
{
    return m_pushSession->currentLocation();
}

void AppDelegate::setCurrentLocation(const Coordinate& location)
{
    m_pushSession->setCurrentLocation(location);
}

BackgroundTasks::Identifier AppDelegate::bgTask() const
{
    return m_lifecycle->bgTask();
}

bool AppDelegate::tcpActive() const
{
    return m_pushSession->tcpActive();
}

bool AppDelegate::isGuideShown() const
{
    // The guide counts as shown only while it is the window's root.
    return m_window && qobject_cast<GuidesViewController*>(m_window->rootViewController());
}

void AppDelegate::buildHomeNavigation()
{
    // The ride services make the home screen; the navigation wrapped around it keeps its bar
    // hidden, without animation.
    ViewController* home = m_rideServices->makeHomeViewController();
    m_homeViewController = home;
    m_rootNaviViewController = new NavigationController(home);
    m_rootNaviViewController->setNavigationBarHiddenAnimated(true, false);
}

// The bar goes with the screen left on top, not with the one that was there: a pushed screen's bar over the
// home screen would cover its title strip.
void AppDelegate::jumpHome(Presented presented)
{
    // While the guide is the root, no home navigation exists, so nothing happens.
    if (!m_rootNaviViewController)
        return;
    // DismissedFirst closes the presented screen before the pop, and DismissedAfter closes it
    // after the pop; Kept leaves it in place.
    if (presented == Presented::DismissedFirst)
        m_rootNaviViewController->dismissViewControllerAnimatedCompletion(false);
    m_rootNaviViewController->popToRootViewControllerAnimated(false);
    if (presented == Presented::DismissedAfter)
        m_rootNaviViewController->dismissViewControllerAnimatedCompletion(false);
    BaseViewController::setNavigationBarFor(m_rootNaviViewController, m_rootNaviViewController->topViewController());
}

void AppDelegate::setHomeLoggedIn(bool loggedIn)
{
    if (HomeScreen* home = homeViewController())
        home->setIsLoggedIn(loggedIn);
}

// The window hands back the root it had; nothing else keeps a replaced guide or home navigation.
void AppDelegate::makeRoot(ViewController* controller)
{
    // If the same controller is set again, it is never queued for deletion.
    QPointer<ViewController> previous = m_window->rootViewController();
    m_window->setRootViewController(controller);
    if (previous && previous != controller)
        previous->deleteLater();
}

} // namespace lantu
