#pragma once

#include "app/AppDelegate.h"
#include "foundation/AdvManager.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/Analytics.h"
#include "platform/AppNetwork.h"
#include "platform/IdleTimer.h"
#include "platform/LocalNotifications.h"
#include "platform/MessengerClient.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/TerminationSignals.h"
#include "platform/Vibration.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "program/Program.h"
#include "tests/e2e/AnswersOnTheirWay.h"
#include "tests/e2e/UserAtWindow.h"
#include "tests/support/KeyringDaemon.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/StandInPrompter.h"
#include "tools/localservice/ChatReplies.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"
#include "trip/HistroyTableCell.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QTest>

#include <memory>
#include <optional>

class QListView;

// A step of the user's path: on failure, or when the answers it waited for did not come, a picture of the windows
// and the texts they show. A step that holds begins the next one.
#define STEP(condition, step)                                                                                          \
    do {                                                                                                               \
        if (!(condition) || !m_user.lateAnswers().isEmpty())                                                           \
            return fail(step);                                                                                         \
        m_user.beginStep();                                                                                            \
    } while (false)

// A step in a helper failed, which returns from the helper only: the test ends there too.
#define STOP_AFTER_A_FAILED_STEP()                                                                                     \
    do {                                                                                                               \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace lantu {

class CnToastView;
class HomeViewController;
class NavigationController;
class PickerView;

// What every journey of a passenger through the app shares: the app as the program puts it together, against the
// local test service (on free loopback ports, over an app folder of its own) and its driver, in the phone-sized
// window; the user at that window, whose every step is a click or a key sent where the user would act, while time
// moves on the manual clock; and the steps that journeys take on the way. Each journey is a test program of its
// own that derives from it, so journeys run side by side and a failure names its journey.
// Its two test functions run first in every journey and set it up as a passenger would: the first start through
// the guide, and the sign-in of a new passenger by SMS code. Every other function begins from the sign-in, or from
// another function of its journey that it goes on from (beginsAfter); one run alone, or before what it goes on from,
// first runs those as its set-up. Each function ends once the answers its actions asked for are in, so none of them
// reaches the service while the next function runs.
// With LANTU_TEST_OWN_KEYRING set, in a session bus of the test's own, the app's keychain is the desktop's own
// keyring, which the test starts itself; otherwise the keychain's entries are in memory. Pictures of the windows
// go to e2e/ in the working folder.
class JourneyFixture : public QObject
{
    Q_OBJECT

public:
    JourneyFixture() = default;
    Q_DISABLE_COPY_MOVE(JourneyFixture)

protected:
    enum class List { Closed, Open };

    // The function whose end this one begins from: nothing for the first start, the first start for the sign-in, and
    // the sign-in for every other function unless its journey names one of its own.
    virtual const char* beginsAfter(const QByteArray& function) const;

    // The fix the position source gives (39°54.474' N, 116°24.648' E), where home's pin stands after a start.
    static inline const QGeoCoordinate kFix { 39.9079, 116.4108 };
    // The delay after which the service's driver takes a published ride.
    static constexpr qint64 kAcceptDelayMs = 20000;
    // Where the title bar's left and right buttons sit.
    static constexpr QPoint kLeftTitleButton { 32, 42 };
    static constexpr QPoint kRightTitleButton { 288, 42 };
    // However the keychain is (slow, locked, waiting on its prompt, missing), the window shows within this much of
    // the start's time, its own work and its waits (LoopGaps: a busy machine that keeps the start off the processor
    // adds none).
    static constexpr qint64 kFirstFrameMs = 3000;
    static inline const QString kNicknameTitle = QStringLiteral("填写昵称，方便司机联系您");
    static inline const QString kSessionUnreadText = QString::fromUtf8(AppDelegate::kSessionUnreadText);
    static inline const QString kSessionNotKeptText = QString::fromUtf8(AppDelegate::kSessionNotKeptText);

    // The folder the pictures of the windows go to.
    static QString shots() { return QStringLiteral("e2e"); }
    ManualScheduler& clock() { return m_service.env().scheduler(); }
    NavigationController* homeNavigation();

    // The screen of that type on show in the app's window.
    template <typename Screen> Screen* screen() const
    {
        for (Screen* candidate : m_program->delegate().window()->findChildren<Screen*>()) {
            if (UserAtWindow::isShown(candidate) || candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // A picture of the windows and a failure naming the step, the answers it waited for in vain and what the
    // windows show.
    void fail(const char* step);

    // The app started over the files kept in the app folder, once the run before it, if any, has ended with every
    // shared service it made.
    void launch();
    // The window's close button, then the app started again over the files it kept.
    void closeAndStartAgain();
    // The desktop asks the app to end with a signal sent to the process (SIGTERM at a logout): the program's run, as
    // main runs it, ends through the window's close, and its exit runs; then the app started again over the files it
    // kept.
    void endBySignalAndStartAgain(int signal);
    // The window's close button; then the app started again over the files it kept, with the keyring as it is
    // then. Its first frame must come within kFirstFrameMs of the start's own time, whatever the keyring does.
    void startAgainTimingTheFirstFrame(const std::function<void()>& keyringMeanwhile);

    // The screen on top of the home navigation shows the bar, and in it the back button "返回".
    bool barWithBackButton();
    // The home screen on top, once its transition has played, under no bar: its map and title strip reach the
    // top edge. A side menu the screen left on top was opened from is still open; a tap on the home screen
    // beside it closes it.
    bool homeWithoutBar();
    // A row of a list lies whole in the list's viewport and its centre is not under anything outside the list
    // (the list's own keyboard catcher lies over its rows while the keyboard is up).
    static bool rowInSight(QListView* list, int row);
    // Opens a screen ("publishing", "account", "about", "web page") from the home screen as the passenger would;
    // then tells whether it is on top.
    std::function<bool()> openFromHome(const QString& name);

    // The driver's conversation is on show: in sight, or under the hint that covers the first conversation of a
    // passenger until a tap.
    bool conversationOnShow();
    // The window's message of that text, on show or waiting its turn.
    static CnToastView* queuedToast(const QString& text);

    // The home screen's pick-up field holds the address, which "下一步" takes: a start, or the screen's
    // return, may still be finding it, or the lookup may have given up for now ("请输入起点").
    bool pickUpInTheField();
    // The passenger waits for the pick-up address before "下一步": without it, the app asks for one.
    void nextFromHome();
    // From the home screen: "下一步", the destination typed in, "发布打车", up to the waiting screen. The
    // destination's suggestions are closed by the return key first, or left open: "发布打车" shows below
    // their rows, and its click ends the editing and publishes. With a picture's name, a picture of the request.
    // With a tip (yuan), the tip button ("+ 5元") is clicked until the request offers it, before "发布打车".
    void publish(const QString& destination, const QString& picture = QString(), List list = List::Closed, int tip = 0);
    // The destination screen's list shows the suggestions for the typed text (every row starts with it, which
    // the popular destinations do not), its first row in sight.
    bool suggestionsShown(const QString& typed) const;
    int taxiAsks();
    // The taxi markers standing on the home map within its bounds.
    static qsizetype taxisOnTheMap(HomeViewController* home);
    // The home screen on show again asks for the taxis around its pin; its map shows them, as many as the
    // ticker counts.
    void homeShowsTheTaxisAround(int asked);

    // The ten-minute slot at least `seconds` ahead of the app's clock, in the computer's own zone, as the
    // picker's wheels show it.
    QDateTime slotAhead(qint64 seconds);
    // What the publishing screen's booked button and the booking's rows show of a slot ahead: the day and the
    // time.
    QString slotText(const QDateTime& slot);
    // Taps on the row just below (or above) the middle band turn a wheel a row at a time until it rests on `row`.
    bool turnWheel(PickerView* picker, int component, int row);
    // From the home screen: "下一步", the destination typed in, "预约用车" with the wheels turned to the slot (left
    // at the earliest one when none is given), "确定", "发布打车", up to the waiting screen of the booking.
    void publishBooking(const QString& destination, const std::optional<QDateTime>& slot = std::nullopt);
    // "放入历史" on the waiting screen of a booking and "好的" on its note: the history opens with the booking's
    // row, whose layout comes back.
    std::optional<HistoryRowLayout> fileInTheHistory(const QString& orderId);
    // A click on the history's row of the order.
    bool clickHistoryRow(const QString& orderId);
    // The driver takes the booking while another screen is on top: "去看看" on the alert opens the conversation
    // under the bar with its back button; "返回" comes back to that screen, bar and back button in place.
    void goAndSeeAndComeBack(const QString& orderId, const std::function<bool()>& screenOnTop);

    // The home quick-call buttons that show a stored place, of home, work and the frequent place.
    QList<int> placesOnTheButtons();
    // The keychain gave up on the stored session: home shows the passenger signed out, says why, shows none of
    // the stored passenger's places, and the session stays stored for the next start.
    void signedOutForNowSessionKept(const QString& uid);
    // The next start finds the session the keychain holds: home signed in, and the push channel signs in with it.
    void signedInAgain(const QString& uid);
    // A returning passenger's sign-in from the home screen: the number the app remembers, the SMS code, "登 录".
    void signInAgain();
    // The account screen's "退出" and the question answered: home signed out.
    void signOut();
    // For a function that begins with nobody signed in, whatever ran before it: whoever is signed in signs out.
    void beginSignedOut();

    LocalServiceFixture m_service;
    LocalPushServer m_push;
    QVSockCenter m_socket;
    IdleTimer m_idle;
    LocalNotifications m_notifications;
    SystemSound m_sound;
    RemoteNotifications m_remote;
    ShareKit m_share;
    MessengerClient m_messenger;
    Analytics m_analytics;
    AdvManager m_adverts;
    Vibration m_vibration;
    ScriptedDriver m_driver { m_service.service(), m_push };
    ChatReplies m_chatReplies { m_service.service(), m_driver };
    // The desktop's signals to end, watched as main watches them, anew for each start.
    std::unique_ptr<TerminationSignals> m_endings;
    std::unique_ptr<Application> m_application;
    std::unique_ptr<Program> m_program;
    // The app's requests whose answers the clock waits for.
    AnswersOnTheirWay m_answers { AppNetwork::manager(), m_service.service() };
    UserAtWindow m_user { m_service.env().scheduler(), [this] { return m_answers.requests(); } };
    // The code the service sent last.
    QString m_smsCode;
    // The desktop's own keyring and its prompter, in a run that has them (LANTU_TEST_OWN_KEYRING).
    std::unique_ptr<StandInPrompter> m_prompter;
    std::unique_ptr<KeyringDaemon> m_keyring;

private:
    // Runs, as the set-up of a function, what it begins after that has not run yet in this program, in order.
    void runWhatComesBefore(const QByteArray& function);
    // Fails the function when a shared service that a program made is still there once the program has gone.
    void verifyNothingOutlivedTheProgram();

    // The functions that have run in this program, as a test or as another's set-up.
    QSet<QByteArray> m_ran;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // The first start shows the guide; its last page's button leads to the home screen.
    void firstStartAndTheGuide();
    // The home screen's sign-in: a mobile number, the SMS code the service sends, "登 录".
    void signInBySmsCode();
};

} // namespace lantu
