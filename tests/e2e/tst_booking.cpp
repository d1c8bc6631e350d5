#include "foundation/net/ServiceCommand.h"
#include "platform/views/Label.h"
#include "ride/WaitViewController.h"
#include "tests/e2e/JourneyFixture.h"
#include "trip/ChatMainViewController.h"
#include "trip/ChatTableHeadView.h"
#include "trip/HistoryViewController.h"

using namespace lantu;

// A booking: a slot picked on the wheels, the booking filed in the history, and the driver who takes it while
// the history or another screen is on top.
class TestBooking : public JourneyFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A booking two hours ahead, at the slot the wheels show in the computer's own zone, filed in the history:
    // the service receives that very moment and the history row shows it as a booking still to come. The
    // driver takes it while the history is on top; "去看看" and "返回" lead back to the history, whose own
    // "返回" leads home. The driver's card shows the slot.
    void aBookingSeenFromTheHistory()
    {
        STEP(homeWithoutBar(), "the home screen");
        const QDateTime slot = slotAhead(2 * 3600);
        publishBooking(QStringLiteral("北京西站"), slot);
        if (QTest::currentTestFailed())
            return;
        const QList<ReceivedRequest> published = m_service.service().receivedCommand(ServiceCommand::PublishDateOrder);
        STEP(!published.isEmpty()
                && published.last().params.value(QStringLiteral("stime")).toLongLong() == slot.toMSecsSinceEpoch(),
            "the service receives the moment on the wheels");
        const QString orderId = screen<WaitViewController>()->orderId();
        const std::optional<HistoryRowLayout> row = fileInTheHistory(orderId);
        STEP(row, "the history shows the booking");
        UserAtWindow::snapshot(shots(), QStringLiteral("history-booking"));
        STEP(row->status == HistoryRowLayout::Status::BookedWaiting && row->dateText == slotText(slot),
            "the booking's row shows the slot, still to come");
        STEP(barWithBackButton(), "the history shows its bar and back button");
        goAndSeeAndComeBack(orderId, [this] { return UserAtWindow::isShown(screen<HistoryViewController>()); });
        if (QTest::currentTestFailed())
            return;
        UserAtWindow::snapshot(shots(), QStringLiteral("history-after-conversation"));
        STEP(clickHistoryRow(orderId), "the booking's row");
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(screen<ChatMainViewController>()); }),
            "the booking's row opens its conversation");
        ChatMainViewController* chat = screen<ChatMainViewController>();
        const QList<Label*> labels = chat->infoHeader()->findChildren<Label*>();
        STEP(std::any_of(labels.cbegin(), labels.cend(), [&](Label* label) { return label->text() == slotText(slot); }),
            "the driver's card shows the slot");
        STEP(barWithBackButton(), "the conversation from the row shows its bar");
        STEP(m_user.click(QStringLiteral("返回")), "the conversation's 返回");
        STEP(
            m_user.waitUntil([this] { return UserAtWindow::isShown(screen<HistoryViewController>()); }), "the history");
        STEP(barWithBackButton(), "the history still shows its bar");
        STEP(m_user.click(QStringLiteral("返回")), "the history's 返回");
        STEP(homeWithoutBar(), "home, without a bar");
    }

    // "去看看" over each screen the passenger may have on top when the driver takes a booking: the
    // conversation, then that screen again with its bar and back button, then home without a bar.
    void goAndSeeOverTheScreenOnTop_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("publishing") << QStringLiteral("publishing");
        QTest::newRow("account") << QStringLiteral("account");
        QTest::newRow("about") << QStringLiteral("about");
        QTest::newRow("web page") << QStringLiteral("web page");
    }

    void goAndSeeOverTheScreenOnTop()
    {
        QFETCH(QString, screenName);
        STEP(homeWithoutBar(), "the home screen");
        publishBooking(QStringLiteral("三里屯"));
        if (QTest::currentTestFailed())
            return;
        const QString orderId = screen<WaitViewController>()->orderId();
        STEP(fileInTheHistory(orderId), "the history shows the booking");
        STEP(m_user.click(QStringLiteral("返回")), "the history's 返回");
        STEP(homeWithoutBar(), "home");
        const std::function<bool()> onTop = openFromHome(screenName);
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil(onTop), "the screen opens");
        m_user.wait(1000);
        STEP(barWithBackButton(), "the screen shows its bar and back button");
        goAndSeeAndComeBack(orderId, onTop);
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.click(QStringLiteral("返回")), "the screen's 返回");
        STEP(homeWithoutBar(), "home, without a bar");
    }
};

QTEST_MAIN(TestBooking)
#include "tst_booking.moc"
