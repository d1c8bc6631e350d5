#pragma once

#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lantu {

class ManualScheduler;

// What a user does to the app: finds what the windows show by its text, clicks where it is drawn and types
// into what has the focus. Every click and key goes to the top-level window at a point of the screen, so
// hit-testing, stacking and event filters decide who gets it, as for a user; nothing calls a screen's
// handler. Time moves on the manual clock, and the event loop runs for the network between steps.
// The loopback service answers in real time, within moments; a busy computer can make that longer than the
// clock's seconds. So the clock moves only once the answers on their way are in: a timeout on the clock then
// ends only a request the service holds or delays, as scripted, never one a loaded machine is still carrying.
// The waits for answers of one step (from one beginStep() to the next) share one budget of real time; an answer
// that has not come when it runs out fails the step: the clock no longer moves and every action returns at once
// until the next step, and lateAnswers() names the requests, which later steps no longer wait for.
// What the standing clock hides: no clock timeout fires before an answer already on its way, though a passenger
// on a slow network meets just that order: the pick-up lookup giving up after 6 seconds, a request after 30, the
// keychain after 10 with a request out. Where the app says what such an order shows, a journey holds or delays
// the reply on purpose, which the clock does not wait for: the geocoder's answer after "请输入起点"
// (tst_pickupaddress), a tip's answer after its request gave up (tst_waitingride), the keychain's answer after
// its give-up (tst_keychainatstart).
class UserAtWindow final
{
public:
    // How long a click waits for its target to come out from under a sliding or fading view.
    static constexpr int kSettleMs = 1000;
    // How long, in real time, one step waits for answers on their way, all its frames together.
    static constexpr int kAnswersBudgetMs = 30000;

    // answersOnTheirWay names the requests whose answers the app awaits, other than those the service holds or
    // delays on purpose.
    explicit UserAtWindow(ManualScheduler& clock, std::function<QStringList()> answersOnTheirWay = {},
        int answersBudgetMs = kAnswersBudgetMs);

    // A new step begins, with the whole budget for answers.
    void beginStep();
    // The requests whose answers this step's budget ran out on, and for how long it waited; empty while none did.
    QString lateAnswers() const;

    // The visible widget showing this text (a button's title, a label, a text field's text or placeholder),
    // topmost first, in any visible window; nothing when none shows it.
    QWidget* find(const QString& text) const;
    QWidget* find(const QRegularExpression& text) const;
    // Waits, moving the clock a frame at a time, until a widget shows the text.
    QWidget* waitFor(const QString& text, int timeoutMs = 10000);
    // Moves the clock and runs the event loop until the condition holds; false after timeoutMs of the clock.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Runs the event loop, the clock standing still, until the condition holds; false after timeoutMs of real
    // time, a bound that only a fault reaches, however busy the machine. For an answer of the service that must
    // come before anything the clock would set off.
    bool waitWithoutTime(const std::function<bool()>& condition, int timeoutMs = 30000);
    // Moves the clock by ms, a frame at a time, running the event loop.
    void wait(int ms);
    // Runs the event loop, the clock standing still, until the answers on their way are in; false once the step's
    // budget for them runs out (lateAnswers() then names them).
    bool waitForAnswers();

    // A click at the widget's centre, sent to its window; false (and a warning naming what lies there) when
    // something else would get it.
    bool click(QWidget* widget);
    bool click(const QString& text);
    // A click at a point of the window, on whatever lies there.
    void clickAt(QWidget* window, QPoint point);
    // A press at `from`, moves and a release at `to`, in the window's coordinates.
    void drag(QWidget* window, QPoint from, QPoint to);
    // The desktop's close button of a top-level window: the close request its window system sends.
    void closeWindow(QWidget* window);
    // Key presses for each character, to the window with the focus.
    void type(const QString& text);
    void pressReturn();
    // A key without text (End, Backspace), pressed `times` times, to the window with the focus.
    void pressKey(Qt::Key key, int times = 1);

    // Whether the widget is drawn with its centre inside its window and nothing over that point.
    static bool isShown(QWidget* widget);
    // Whether the widget is what its window draws uppermost at the widget's centre, whether or not it takes
    // clicks there.
    static bool isDrawnOnTop(QWidget* widget);
    // What covers the widget's centre in its window, or nothing when the widget itself (or a child) is there.
    static QWidget* coverOf(QWidget* widget);
    // What a click at a point of the widget would reach.
    static QWidget* widgetAt(QWidget* widget, QPoint point);
    // The texts the windows show, for a failure's message.
    static QStringList shownTexts();
    // A picture of every visible window into `folder` (name-1.png, ...), to look at after a run.
    static void snapshot(const QString& folder, const QString& name);

private:
    QWidget* find(const std::function<bool(const QString&)>& matches) const;
    // One frame of the clock, once the answers on their way are in; false, the clock standing, when the step's
    // budget for them runs out or has run out.
    bool advanceFrame(qint64 ms);
    // The requests awaited, less those an earlier step gave up on.
    QStringList awaitedAnswers() const;

    ManualScheduler& m_clock;
    std::function<QStringList()> m_answersOnTheirWay;
    int m_answersBudgetMs;
    // The real time this step has waited for answers.
    qint64 m_answersWaitedMs = 0;
    // What this step's budget ran out on.
    QStringList m_lateAnswers;
    // What any step's budget ran out on: no later step waits for it.
    QStringList m_givenUp;
};

} // namespace lantu
