#pragma once

#include "platform/BackgroundTasks.h"
#include "platform/DelegatePointer.h"
#include "platform/RemoteNotifications.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace lantu {

class ApplicationDelegate;
class UrlHandOff;
class Window;
struct LocalNotification;

// The running app as the phone's application object: the delegate and the life cycle, the key window, the
// badge, the idle timer, the status bar style, opening URLs, URLs from later starts, notifications and
// background tasks. The program makes it after QApplication and launches it with the app's delegate;
// screens reach the delegate through sharedApplication(). Main thread only.
//
// The life cycle on the desktop: the app is active while its window has focus and inactive when the focus
// goes elsewhere; minimised or hidden, it is in the background; shown again, it enters the foreground and
// becomes active at once, as a phone app does (a later loss of focus makes it inactive again). Inactive
// behind another window, the app's window is still on show, unlike in the background (isInForeground).
// Quitting (closing the window) terminates it. Each change reaches the delegate in the phone's order; tests
// drive the changes through the window's events or the operations below. Screens hear of becoming active,
// resigning and entering the background through the NotificationCenter; the keyboard's notifications
// (KeyboardNotifications) run as long as the application object.
class Application final : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Active, Background };
    enum class StatusBarStyle { Default, LightContent };
    using BackgroundTaskIdentifier = BackgroundTasks::Identifier;
    static constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = BackgroundTasks::kInvalid;

    // Posted through the NotificationCenter, with the application as object, after the delegate heard of it.
    static inline const QString kDidBecomeActiveNotification = QStringLiteral("ApplicationDidBecomeActive");
    static inline const QString kWillResignActiveNotification = QStringLiteral("ApplicationWillResignActive");
    static inline const QString kDidEnterBackgroundNotification = QStringLiteral("ApplicationDidEnterBackground");

    Application();
    ~Application() override;
    Q_DISABLE_COPY_MOVE(Application)

    static Application* sharedApplication();
    static void setSharedApplication(Application* application);

    // Hands the URL (or nothing) to a lantu that already runs and answers true, in which case this process
    // should end; otherwise this start becomes the running one and answers false.
    bool handOffToRunningInstance(const QString& url);
    // Finishes launching with the delegate (held without ownership), follows the key window it made,
    // becomes active and then hands the delegate the URL the app was started with, if any. Once per run.
    bool launch(ApplicationDelegate* delegate, const QString& url = QString());

    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    State applicationState() const { return m_state; }
    // Launched and not in the background: the window is on show, with the focus or behind another window.
    bool isInForeground() const { return m_launched && m_state != State::Background; }
    Window* keyWindow() const;

    void windowDidActivate();
    void windowDidDeactivate();
    void windowDidHide();
    void windowDidShow();
    void terminate();
    // Ends the run as the window's close button does, for the desktop that asked the app to end (a logout): each
    // window on show gets its window system's close request, and then the event loop ends, also when no window was
    // on show, so the program's exit runs after it.
    static void closeWindowsAndQuit();
    // A later start's URL (an empty text only brings the window up). Nothing tells which program sent it,
    // so it reaches the delegate without a source application.
    void openIncomingUrl(const QString& text);
    // A URL by which a stand-in running inside this process (the wallet's) returns to the app, with the
    // identifier of the application it stands in for; only the app's own code calls this.
    void openUrlFromApplication(const QString& text, const QString& sourceApplication);

    // Only web addresses (http or https with a host) are handed to the desktop's opener (UrlOpener), and then
    // the answer is true; the opener says later whether the page opened. An address meant as a page that does not
    // open (it names no host, or nothing on the desktop opened it) is reported to the delegate; an address of any
    // other scheme is refused without a word, its caller says what the desktop cannot do (a call, a text).
    bool openURL(const QUrl& url);
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number) { m_badge = number; }
    bool isIdleTimerDisabled() const;
    void setIdleTimerDisabled(bool disabled);
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyleAnimated(StatusBarStyle style, bool animated);
    void registerForRemoteNotificationTypes(RemoteNotifications::Types types);
    void presentLocalNotificationNow(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier task);
    BackgroundTasks& backgroundTasks() { return m_backgroundTasks; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(Window* window);
    void connectRemoteNotifications();
    void enterForeground();
    void becomeActive();
    void bringWindowUp();
    void reportFirstFrame();
    void post(const QString& name);
    void reportNotOpened(const QUrl& url);

    DelegatePointer<ApplicationDelegate> m_delegate;
    QPointer<Window> m_window;
    UrlHandOff* m_handOff = nullptr;
    BackgroundTasks m_backgroundTasks;
    State m_state = State::Inactive;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
    QElapsedTimer m_sinceLaunch;
    // When the key window's first frame was out, counted from the launch; -1 until then.
    qint64 m_framedAfterMs = -1;
    int m_badge = 0;
    bool m_launched = false;
    bool m_terminated = false;
    bool m_framed = false;
};

} // namespace lantu
