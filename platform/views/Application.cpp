/*
 * Carries the app's life cycle from the followed window's events to the delegate and then to the
 * NotificationCenter, keeping one state among Inactive, Active and Background. launch sets the
 * delegate, marks the app launched, follows the key window and only then lets becomeActive and
 * reportFirstFrame act, since both do nothing before m_launched is set. The event filter feeds
 * windowDidActivate, windowDidDeactivate, windowDidHide and windowDidShow, each of which checks
 * the state first, so repeated events change nothing. Incoming URLs are checked before they reach
 * the delegate; outgoing ones go to UrlOpener, whose later answer is reported back.
 */
#include "platform/views/Application.h"

#include "platform/IdleTimer.h"
#include "platform/InstanceSlot.h"
#include "platform/LocalNotifications.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/UrlHandOff.h"
#include "platform/UrlOpener.h"
#include "platform/WebAddress.h"
#include "platform/views/ApplicationDelegate.h"
#include "platform/views/FirstFrameWatch.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace lantu {

namespace {

// Made on first use and kept for the whole process, so every call here reaches the same slot.
InstanceSlot<Application>& slot()
{
    static InstanceSlot<Application> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

// The keyboard's notifications run with the application, as the phone's own keyboard posts them.
Application::Application()
{
    new KeyboardNotifications(this);
}

// The shared application is never one that is gone.
Application::~Application()
{
    // Stops filtering the followed window's events before this object goes.
    if (m_window)
        m_window->removeEventFilter(this);
    // The slot is cleared only while it still holds this application, so destroying another
    // instance leaves the shared one in place.
    if (slot().existing() == this)
        slot().set(nullptr);
}

Application* Application::sharedApplication()
{
    return slot().get();
}

void Application::setSharedApplication(Application* application)
{
    slot().set(application);
}

// The hand-off object is made once and reused. When no running instance takes the URL, this
// process listens instead and later starts' URLs arrive at openIncomingUrl; a listen that fails
// leaves them unheard, and the answer is still false.
bool Application::handOffToRunningInstance(const QString& url)
{
    if (!m_handOff)
        m_handOff = new UrlHandOff(UrlHandOff::defaultServerName(), this);
    if (m_handOff->handToRunningInstance(url))
        return true;
    if (m_handOff->listen())
        connect(m_handOff, &UrlHandOff::received, this, &Application::openIncomingUrl);
    return false;
}

bool Application::launch(ApplicationDelegate* delegate, const QString& url)
{
    // A second launch does nothing and answers false.
    if (m_launched)
        return false;
    m_sinceLaunch.start();
    // The watch is a child of the application; its callback records the time since launch and
    // tries to report, which only logs once launch has also run.
    new FirstFrameWatch(
        [this] {
            m_framedAfterMs = m_sinceLaunch.elapsed();
            reportFirstFrame();
        },
        this);
    m_delegate = delegate;
    connectRemoteNotifications();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    // m_launched is set only after the delegate has finished, so window events during its launch
    // do not start the life cycle. Without a delegate the answer is true.
    const bool finished = !m_delegate || m_delegate->applicationDidFinishLaunchingWithOptions(this, {});
    m_launched = true;
    // Followed after the delegate's launch, which is where the key window is made.
    follow(Window::keyWindow());
    reportFirstFrame();
    becomeActive();
    if (!url.isEmpty())
        openIncomingUrl(url);
    return finished;
}

Window* Application::keyWindow() const
{
    return Window::keyWindow();
}

// Drops the filter and every connection from the previous window before taking the new one, so
// only one window's events reach eventFilter. A destroyed window leaves m_window null, which
// bringWindowUp and reportFirstFrame then skip.
void Application::follow(Window* window)
{
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    connect(window, &Window::destroying, this, [this] { follow(nullptr); });
}

void Application::connectRemoteNotifications()
{
    RemoteNotifications* remote = RemoteNotifications::instance();
    connect(remote, &RemoteNotifications::didRegisterForRemoteNotificationsWithDeviceToken, this,
        [this](const QByteArray& token) {
            if (m_delegate)
                m_delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(this, token);
        });
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // Every event is passed on (false), so the window still handles it itself.
    if (watched != m_window.data())
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        windowDidActivate();
        break;
    case QEvent::WindowDeactivate:
        windowDidDeactivate();
        break;
    case QEvent::WindowStateChange:
        // A state change into minimised counts as hiding, any other as showing; windowDidShow
        // still ignores it while the window stays minimised.
        if (m_window->isMinimized())
            windowDidHide();
        else
            windowDidShow();
        break;
    case QEvent::Hide:
        windowDidHide();
        break;
    case QEvent::Show:
        windowDidShow();
        break;
    default:
        break;
    }
    return false;
}

void Application::windowDidActivate()
{
    // Focus back from the background first enters the foreground, so the delegate hears
    // willEnterForeground before didBecomeActive.
    if (m_state == State::Background)
        enterForeground();
    becomeActive();
}

void Application::windowDidDeactivate()
{
    // Only an active app resigns; after terminate nothing is reported.
    if (m_state != State::Active || m_terminated)
        return;
    m_state = State::Inactive;
    if (m_delegate)
        m_delegate->applicationWillResignActive(this);
    post(kWillResignActiveNotification);
}

void Application::windowDidHide()
{
    // Before launch, after terminate or when already in the background nothing changes.
    if (m_state == State::Background || !m_launched || m_terminated)
        return;
    // An active app resigns first, so the delegate hears willResignActive and then
    // didEnterBackground; from Inactive this call returns at once.
    windowDidDeactivate();
    m_state = State::Background;
    if (m_delegate)
        m_delegate->applicationDidEnterBackground(this);
    post(kDidEnterBackgroundNotification);
}

void Application::windowDidShow()
{
    if (m_state != State::Background || m_terminated)
        return;
    // A window that is shown but still minimised keeps the app in the background.
    if (m_window && m_window->isMinimized())
        return;
    enterForeground();
    becomeActive();
}

void Application::enterForeground()
{
    // Only the delegate hears of this step, no notification is posted; each caller follows with
    // becomeActive.
    m_state = State::Inactive;
    if (m_delegate)
        m_delegate->applicationWillEnterForeground(this);
}

void Application::becomeActive()
{
    // Does nothing when already active, before launch or after terminate.
    if (m_state == State::Active || !m_launched || m_terminated)
        return;
    m_state = State::Active;
    if (m_delegate)
        m_delegate->applicationDidBecomeActive(this);
    post(kDidBecomeActiveNotification);
}

// Screens hear of the life cycle after the delegate, as on the phone.
void Application::post(const QString& name)
{
    NotificationCenter::defaultCenter()->postNotificationName(name, this);
}

void Application::terminate()
{
    // Runs at most once and only after launch. It leaves the state as it is, but the flag stops
    // later deactivation, hiding, showing and becoming active.
    if (m_terminated || !m_launched)
        return;
    m_terminated = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate(this);
}

void Application::closeWindowsAndQuit()
{
    for (Window* window : Window::windows()) {
        // The close event goes to the native window handle, as the window system's request would;
        // windows without a handle or not visible are skipped.
        if (QWindow* handle = window->windowHandle(); handle && window->isVisible()) {
            QCloseEvent close;
            QCoreApplication::sendEvent(handle, &close);
        }
    }
    QCoreApplication::quit();
}

void Application::openIncomingUrl(const QString& text)
{
    openUrlFromApplication(text, QString());
}

void Application::openUrlFromApplication(const QString& text, const QString& sourceApplication)
{
    // The window comes up even for an empty or unusable text.
    bringWindowUp();
    if (text.isEmpty())
        return;
    // StrictMode refuses malformed text, and a text without a scheme, such as a bare host and
    // path, is not taken as a URL. The annotation handed on is always an empty QVariant.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        qCWarning(lcApplication) << "ignored an incoming text that is no URL";
        return;
    }
    // The scheme only: the rest of a call-back may carry a wallet's codes.
    qCInfo(lcApplication).noquote() << "incoming URL of the scheme" << url.scheme();
    if (m_delegate)
        m_delegate->applicationOpenURLSourceApplicationAnnotation(this, url, sourceApplication, QVariant());
}

void Application::bringWindowUp()
{
    if (!m_window)
        return;
    // showNormal first undoes minimising; activating the window then reaches eventFilter, which
    // makes the app active.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Once both the launch and the first frame are done, in either order.
void Application::reportFirstFrame()
{
    // m_framed keeps this to one log line; a first frame seen before launch waits here until
    // launch calls again. Without a followed window at both calls, nothing is ever logged.
    if (m_framed || m_framedAfterMs < 0 || !m_launched || !m_window)
        return;
    m_framed = true;
    const ViewController* root = m_window->rootViewController();
    qCInfo(lcApplication).noquote() << QStringLiteral("first frame after %1 ms, showing %2")
                                           .arg(m_framedAfterMs)
                                           .arg(root ? QString::fromLatin1(root->metaObject()->className())
                                                     : QStringLiteral("nothing"));
}

// The host alone is logged: an address may carry the passenger's session in its query. The desktop's answer
// may come after the screen that asked has gone, so it reaches the delegate, which tells the passenger over
// whatever is on screen then.
bool Application::openURL(const QUrl& url)
{
    // Other schemes are refused before the host check, so the delegate never hears of them.
    if (!WebAddress::hasWebScheme(url)) {
        qCInfo(lcApplication).noquote() << "the desktop opens no URL of the scheme" << url.scheme().toLower();
        return false;
    }
    if (!WebAddress::isWebAddress(url)) {
        qCWarning(lcApplication) << "refused a web address that names no host";
        reportNotOpened(url);
        return false;
    }
    // The answer comes later, with the application as context; only a failure is logged, by host,
    // and reported.
    UrlOpener::instance()->open(url, this, [this, url](bool opened) {
        if (opened)
            return;
        qCWarning(lcApplication).noquote() << "nothing on the desktop opened the page at" << url.host();
        reportNotOpened(url);
    });
    return true;
}

void Application::reportNotOpened(const QUrl& url)
{
    if (m_delegate)
        m_delegate->applicationDidFailToOpenURL(this, url);
}

bool Application::isIdleTimerDisabled() const
{
    return IdleTimer::instance()->isIdleTimerDisabled();
}

void Application::setIdleTimerDisabled(bool disabled)
{
    IdleTimer::instance()->setIdleTimerDisabled(disabled);
}

void Application::setStatusBarStyleAnimated(StatusBarStyle style, bool animated)
{
    // The animation flag is ignored; the style is only stored for statusBarStyle().
    Q_UNUSED(animated)
    m_statusBarStyle = style;
}

void Application::registerForRemoteNotificationTypes(RemoteNotifications::Types types)
{
    RemoteNotifications::instance()->registerForRemoteNotificationTypes(types);
}

void Application::presentLocalNotificationNow(const LocalNotification& notification)
{
    LocalNotifications::instance()->presentLocalNotificationNow(notification);
}

void Application::cancelAllLocalNotifications()
{
    LocalNotifications::instance()->cancelAllLocalNotifications();
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(
    std::function<void()> handler)
{
    return m_backgroundTasks.beginBackgroundTaskWithExpirationHandler(std::move(handler));
}

void Application::endBackgroundTask(BackgroundTaskIdentifier task)
{
    m_backgroundTasks.endBackgroundTask(task);
}

} // namespace lantu
