#include "app/PushSession.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "platform/views/Animation.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "ride/WaitViewController.h"
#include "tests/e2e/JourneyFixture.h"
#include "trip/ChatMainViewController.h"

#include <QPointer>
#include <QScopeGuard>

#include <csignal>

using namespace lantu;

// A ride while it waits for a driver: kept over the window's close (by its button, or by a signal from the desktop),
// cancelled before any driver, cancelled as a driver takes it (the refusal and its toast), and its tip raised, with an
// answer that comes too late and up to its limit.
class TestWaitingRide : public JourneyFixture
{
    Q_OBJECT

protected:
    const char* beginsAfter(const QByteArray& function) const override
    {
        if (function == "anAcceptedRideDoesNotComeBackAsWaiting")
            return "cancelAsADriverAccepts";
        return JourneyFixture::beginsAfter(function);
    }

private:
    // This start's push channel signed in, the clock standing still, and then the second after which a kept
    // waiting ride comes back gone by.
    bool pastThePushSignIn()
    {
        const PushSession* push = m_program->delegate().pushSession();
        if (!m_user.waitWithoutTime([push] { return push->isTcpAuthed(); }))
            return false;
        m_user.wait(2000);
        return true;
    }

    // "取消打车" on the waiting screen, and the question answered with the cancel.
    void cancelTheRide()
    {
        STEP(m_user.click(QStringLiteral("取消打车")), "取消打车");
        STEP(m_user.waitFor(QStringLiteral("您确定要取消打车吗？")), "the question");
        STEP(m_user.click(QStringLiteral("取消打车")), "the alert's 取消打车");
    }

private Q_SLOTS:
    // A ride no driver has taken is kept when the window is closed, by its close button or by the desktop that
    // asks the app to end with a signal (a logout's SIGTERM), which ends the run through the window's close: its
    // waiting screen comes back after the push sign-in of every start, also of one after a start that brought it
    // back, until the ride is cancelled. The clock moves only for the screen's second, well before the driver would
    // take the ride.
    void aWaitingRideComesBackAfterEveryClose_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("the close button") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }

    void aWaitingRideComesBackAfterEveryClose()
    {
        QFETCH(int, signal);
        const auto endAndStartAgain = [this, signal] {
            if (signal)
                endBySignalAndStartAgain(signal);
            else
                closeAndStartAgain();
        };
        publish(QStringLiteral("西单"));
        if (QTest::currentTestFailed())
            return;
        WaitViewController* waiting = screen<WaitViewController>();
        STEP(waiting, "the waiting screen");
        const QString orderId = waiting->orderId();
        for (int start = 0; start < 2; ++start) {
            endAndStartAgain();
            STOP_AFTER_A_FAILED_STEP();
            STEP(pastThePushSignIn(), "the push channel signs in");
            STEP(m_user.waitFor(QStringLiteral("等待司机接单")), "the waiting screen comes back");
            waiting = screen<WaitViewController>();
            STEP(waiting && waiting->orderId() == orderId, "it waits for the same ride");
        }
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("等待司机接单")); }),
            "the waiting screen goes");
        endAndStartAgain();
        STOP_AFTER_A_FAILED_STEP();
        STEP(pastThePushSignIn(), "the push channel signs in");
        STEP(m_user.find(QStringLiteral("下一步")) && !m_user.find(QStringLiteral("等待司机接单")),
            "the cancelled ride does not come back");
    }

    // A ride cancelled before any driver took it: the waiting screen goes, the request is on show again, and
    // no driver comes.
    void cancelBeforeAnyDriver()
    {
        publish(QStringLiteral("天安门"), QStringLiteral("destination-list-open"), List::Open);
        if (QTest::currentTestFailed())
            return;
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("等待司机接单")); }),
            "the waiting screen goes");
        STEP(m_user.waitFor(QStringLiteral("发布打车")), "back at the request");
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("发布打车"))); }),
            "the request shows again, its list closed");
        STEP(!m_user.waitUntil([this] { return m_user.find(QStringLiteral("准备上车")); }, kAcceptDelayMs + 5000),
            "no driver takes the cancelled ride");
        UserAtWindow::snapshot(shots(), QStringLiteral("cancelled"));
        const int asked = taxiAsks();
        STEP(m_user.click(QStringLiteral("返回")), "返回");
        STEP(m_user.waitFor(QStringLiteral("下一步")), "back home");
        homeShowsTheTaxisAround(asked);
    }

    // A driver takes the ride as the cancel goes out, and the refusal comes before the acceptance: the
    // passenger is told the cancel failed, and the driver's conversation opens when the acceptance comes.
    void cancelAsADriverAccepts()
    {
        m_driver.runCommand(QStringLiteral("race refusal"));
        m_driver.runCommand(QStringLiteral("refusal bare"));
        publish(QStringLiteral("国贸大厦"));
        if (QTest::currentTestFailed())
            return;
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        // The service sends the acceptance half a second of the clock after its refusal: the clock waits for
        // the refusal, however slowly the machine answers.
        const QString told = QStringLiteral("取消失败，已有司机应答");
        STEP(m_user.waitWithoutTime([this, &told] { return m_user.find(told); }), "the refused cancel is told");
        QPointer<QWidget> message = m_user.find(told);
        UserAtWindow::snapshot(shots(), QStringLiteral("cancel-too-late"));
        // The message stays on top of the window for its whole time, over the conversation that replaces the
        // waiting screen meanwhile (the clock stands still until the acceptance has come).
        bool conversation = false;
        for (qint64 ms = 0; ms < CnToastView::kShownMs; ms += Animation::kFrameMs) {
            if (ms >= CnToastView::kFadeInMs && !conversation) {
                conversation = m_user.waitWithoutTime([this] { return conversationOnShow(); });
                STEP(conversation, "the driver's conversation opens under the message");
            }
            if (ms >= CnToastView::kFadeInMs)
                STEP(message && UserAtWindow::isDrawnOnTop(message), "the refused cancel stays in sight");
            m_user.wait(int(Animation::kFrameMs));
        }
        UserAtWindow::snapshot(shots(), QStringLiteral("cancel-too-late-conversation"));
        STEP(m_user.waitFor(QStringLiteral("准备上车")), "the driver's conversation opens");
        m_driver.runCommand(QStringLiteral("race off"));
        m_driver.runCommand(QStringLiteral("refusal full"));
    }

    // Closed over the driver's conversation, the ride the driver took does not come back as waiting.
    void anAcceptedRideDoesNotComeBackAsWaiting()
    {
        STEP(screen<ChatMainViewController>(), "the driver's conversation");
        closeAndStartAgain();
        STEP(pastThePushSignIn(), "the push channel signs in");
        STEP(m_user.find(QStringLiteral("下一步")) && !m_user.find(QStringLiteral("等待司机接单")),
            "the taken ride does not come back as waiting");
    }

    // A slow network: the answer to a tip raise comes only after the request's 30 seconds, held by the service on
    // purpose (the clock waits only for answers on their way). The request gives up: the passenger is told of the
    // network trouble, and the tip stays what the service confirmed, on the screen and in the kept ride that a
    // start after a close brings back; the late answer changes nothing. This ride's driver would come only after
    // all that: the passenger cancels the ride first.
    void aTipAnsweredAfterItsRequestGaveUp()
    {
        m_driver.acceptPublishedOrders(4 * CnAPIRequest::kTimeoutMs);
        const auto driverAsBefore = qScopeGuard([this] { m_driver.acceptPublishedOrders(kAcceptDelayMs); });
        publish(QStringLiteral("鼓楼"));
        STOP_AFTER_A_FAILED_STEP();
        const auto tipShown = [this] {
            const WaitViewController* waiting = screen<WaitViewController>();
            return waiting ? waiting->priceLabel()->text() : QString();
        };
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("+5元"))); }, 60000),
            "the tip panel rises");
        LocalHttpService& service = m_service.service();
        ScriptedReply late = ScriptedReply::code(
            ServiceCommand::SetPrice, 0, QString(), QVariantMap { { QStringLiteral("price"), 5 } });
        late.hold = true;
        service.setReply(ServiceCommand::SetPrice, late);
        const auto answered = qScopeGuard([&service] {
            service.clearReply(ServiceCommand::SetPrice);
            service.releaseHeld();
        });
        const qint64 raised = clock().now();
        STEP(m_user.click(QStringLiteral("+5元")), "+5元");
        STEP(m_user.waitUntil([&service] { return service.heldCount() == 1; }), "the raise goes out");
        const QString trouble = QStringLiteral("网络异常，请检查");
        STEP(m_user.waitUntil([&trouble] { return queuedToast(trouble); }, CnAPIRequest::kTimeoutMs + 5000),
            "the passenger is told of the network trouble");
        STEP(clock().now() - raised >= CnAPIRequest::kTimeoutMs, "once the request's 30 seconds are over");
        STEP(tipShown() == QStringLiteral("0"), "the tip the service confirmed");
        UserAtWindow::snapshot(shots(), QStringLiteral("tip-timed-out"));
        service.releaseHeld();
        m_user.wait(2000);
        STEP(tipShown() == QStringLiteral("0") && !UserAtWindow::shownTexts().contains(QStringLiteral("正在加价...")),
            "the late answer changes nothing");
        closeAndStartAgain();
        STEP(pastThePushSignIn(), "the push channel signs in");
        STEP(m_user.waitFor(QStringLiteral("等待司机接单")), "the kept ride comes back");
        STEP(tipShown() == QStringLiteral("0"), "with the tip the service confirmed");
        cancelTheRide();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("等待司机接单")); }),
            "the waiting screen goes");
        STEP(homeWithoutBar(), "back home");
    }

    // The tip raised to its limit and once more: "小费最高只能加到50元" shows in the waiting screen. A cancel then
    // crosses the driver's acceptance, and its refusal waits behind that toast: it is the window's message, so
    // it shows over the conversation that has replaced the waiting screen meanwhile, for its whole time.
    void aRefusedCancelBehindTheTipToast()
    {
        m_driver.runCommand(QStringLiteral("race refusal"));
        m_driver.runCommand(QStringLiteral("refusal bare"));
        publish(QStringLiteral("雍和宫"));
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("+5元"))); }, 60000),
            "the tip panel rises");
        const QString limit = QStringLiteral("小费最高只能加到50元");
        for (int raise = 0; raise <= 10 && !queuedToast(limit); ++raise) {
            STEP(m_user.click(QStringLiteral("+5元")), "+5元");
            STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("正在加价...")); }),
                "the raise is answered");
        }
        STEP(m_user.find(QStringLiteral("50")) && queuedToast(limit), "the tip stops at 50 yuan and says so");
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        const QString told = QStringLiteral("取消失败，已有司机应答");
        STEP(m_user.waitWithoutTime([&told] { return queuedToast(told); }), "the refused cancel waits its turn");
        qint64 shownOnTop = 0;
        bool overTheConversation = false;
        const qint64 both = 2 * (CnToastView::kShownMs + CnToastView::kQueuedFadeOutMs) + 1000;
        for (qint64 ms = 0; ms < both; ms += Animation::kFrameMs) {
            CnToastView* toast = queuedToast(told);
            if (toast && toast->isVisible() && View::alpha(toast) > 0.99) {
                STEP(UserAtWindow::isDrawnOnTop(toast), "the refused cancel stays on top");
                shownOnTop += Animation::kFrameMs;
                overTheConversation = overTheConversation || conversationOnShow();
            }
            m_user.wait(int(Animation::kFrameMs));
        }
        STEP(shownOnTop >= CnToastView::kShownMs - CnToastView::kFadeInMs - Animation::kFrameMs,
            "the refused cancel shows for its whole time");
        STEP(overTheConversation, "over the driver's conversation");
        m_driver.runCommand(QStringLiteral("race off"));
        m_driver.runCommand(QStringLiteral("refusal full"));
    }
};

QTEST_MAIN(TestWaitingRide)
#include "tst_waitingride.moc"
