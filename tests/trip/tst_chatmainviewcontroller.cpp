/*
 * Qt Test cases that drive the chat conversation screen against a local test service through a
 * conversation stage. Each test builds a Fixture, seeds a conversation row and its messages in the
 * store, and opens a ChatMainViewController on the stage's navigation stack. It then acts through
 * the screen's methods, simulated clicks and keys, or posted notifications, and checks the store,
 * the list model, widget geometry, the commands the service received, played sounds and queued
 * toasts. Timed behaviour such as scrolls, raises, pulses, keyboard slides and preview fades moves
 * only when a test advances the fixture's manual scheduler. Network outcomes are read after the
 * engine's request queue has drained.
 */
#include "app/AppNotifications.h"
#include "app/MessageRinger.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemSound.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/ToneSweep.h"
#include "tests/support/WindowClick.h"
#include "tests/trip/ConversationStage.h"
#include "trip/ChatControlView.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatPhotoPreview.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace lantu;

namespace {

// Reads the row's messages through the stage's store context, so checks see what was persisted and
// not what the list model shows.
QList<std::shared_ptr<ChatMessage>> messagesOf(ConversationStage& stage, const std::shared_ptr<HistroyList>& row)
{
    return row->messages(stage.store->managedObjectContext());
}

// Collects the text of each queued toast in queue order, so a test can compare the exact sequence;
// an empty queue gives an empty list, which matches rows expecting no toast.
QStringList toastTexts()
{
    QStringList texts;
    for (CnToastView* toast : CnToastView::queuedToasts())
        texts << toast->textLabel()->text();
    return texts;
}

// A signed-in passenger against the local test service, with a conversation stage over it.
struct Fixture
{
    // Members are built in declaration order, so service exists before stage is made from its
    // environment. The constructor then signs in and installs the fixture's sound and audio-device
    // objects as the process-wide instances.
    Fixture()
        : stage(service.env())
    {
        service.signIn("u1", "tok", 1);
        SystemSound::setInstance(&sounds);
        // The default is no microphone; a test that records must switch input on itself before
        // opening the screen.
        devices.setHasInput(false);
        AudioDevices::setInstance(&devices);
    }
    // Clears the global instances before the members they point at are destroyed, so nothing
    // reached through SystemSound or AudioDevices can touch freed objects afterwards.
    ~Fixture()
    {
        AudioDevices::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
    }

    // Scans sound ids 1 through 9 for the one whose path ends in msg_sent.wav and returns how
    // often it played. It returns -1 when no id in that range matches, which fails a comparison
    // against 0 as well as against 1.
    int sentSounds() const
    {
        for (SystemSound::SoundId id = 1; id < 10; ++id) {
            if (sounds.pathOf(id).endsWith("msg_sent.wav"))
                return sounds.playCount(id);
        }
        return -1;
    }

    // Timers under test run on this scheduler, so advance(n) moves them by n ms at once, without
    // real waiting.
    ManualScheduler& clock() { return service.env().scheduler(); }
    bool settled()
    {
        // Spins the event loop for up to 5000 ms of real time until the engine holds no pending
        // request; false on timeout makes the caller's QVERIFY fail.
        return QTest::qWaitFor([this] { return service.engine().requestArray().isEmpty(); }, 5000);
    }
    // Every SendMessage command the service has received so far, in arrival order.
    QList<ReceivedRequest> sent() { return service.service().receivedCommand(ServiceCommand::SendMessage); }

    // Must stay declared before stage, whose initializer reads service.env().
    LocalServiceFixture service;
    SystemSound sounds;
    ConversationStage stage;
    ScriptedAudioDevices devices;
    KeyboardNotifications keyboard;
};

} // namespace

// Each private slot is one test case, and a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestChatMainViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Opening the assistant twice must not greet twice: both screens show one row and the store
    // holds one driver-side text in the done state.
    void theAssistantGreetsOnceOverTwoOpens()
    {
        Fixture f;
        auto row = f.stage.assistantRow();
        ChatMainViewController* first = f.stage.open(row);
        QCOMPARE(first->listModel()->rowCount(), 1);
        // Pops without animation so the second open builds a fresh controller on the same row.
        f.stage.navigation->popViewControllerAnimated(false);
        ChatMainViewController* second = f.stage.open(row);
        QCOMPARE(second->listModel()->rowCount(), 1);
        const auto messages = messagesOf(f.stage, row);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first()->msgside(), qint64(ChatMessage::SideDriver));
        QCOMPARE(messages.first()->msgtype(), qint64(ChatMessage::TypeText));
        QCOMPARE(messages.first()->state(), qint64(ChatMessage::StateDone));
        QCOMPARE(messages.first()->msgcontent(), QStringLiteral("用户您好，有什么可以帮到您吗？"));
        QVERIFY(second->isAssistant());
        QCOMPARE(second->orderId(), HistroyList::kAssistantOrderId);
    }

    // Opening a row with unread messages raises the list, clears the count and marks the text
    // read, while the voice clip keeps its unread flag. While the screen is shown, the store names
    // its order as the active one.
    void unreadOpensRaisedAtOnceVoiceStaysUnread()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        auto text = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, "到了", 1000, 1, false);
        auto voice = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", 1010, 1, false);
        // Saved so the open reads a persisted count of 2 rather than an unsaved change.
        row->setUnread(2);
        f.stage.store->managedObjectContext()->save();
        ChatMainViewController* screen = f.stage.open(row);
        QVERIFY(screen->isTableRaised());
        QCOMPARE(row->unread(), qint64(0));
        QVERIFY(text->isread());
        QVERIFY(!voice->isread());
        QCOMPARE(f.stage.store->currentActiveOrderId(), QStringLiteral("o1"));
        f.stage.navigation->popViewControllerAnimated(false);
        QCOMPARE(f.stage.store->currentActiveOrderId(), QString());
    }

    // Opened with the second argument true, as in the new-room test below, and with no unread
    // messages.
    void withoutUnreadTheListStaysDown()
    {
        Fixture f;
        ChatMainViewController* screen = f.stage.open(f.stage.driverOrder(), true);
        QVERIFY(!screen->isTableRaised());
        QCOMPARE(screen->orderScreenKind(), ScreensOnTop::Kind::Conversation);
        QCOMPARE(screen->orderId(), QStringLiteral("o1"));
        // The navigation button toggles the rating drop-down; it no longer leaves the conversation.
        screen->finishOrder();
        // Two calls show and then hide the drop-down; the wentHome counter proves neither call
        // navigated away.
        QVERIFY(screen->comtImgView()->isVisible());
        screen->finishOrder();
        QVERIFY(!screen->comtImgView()->isVisible());
        QCOMPARE(*f.stage.wentHome, 0);
    }

    // In a new room "完成打车" stands whole in the bar, clear of the window's right edge, and a click where
    // it shows is its.
    void finishRideButtonStandsWholeInTheBar()
    {
        Fixture f;
        ChatMainViewController* screen = f.stage.open(f.stage.driverOrder(), true);
        auto* button = qobject_cast<Button*>(screen->navigationItem()->rightBarButtonItem()->customView());
        QVERIFY(button);
        // The button's size is fixed, and its title must fit that width without clipping.
        QCOMPARE(button->size(), QSize(73, 29));
        QCOMPARE(button->title(Button::State::Normal), QStringLiteral("完成打车"));
        QVERIFY(button->titleLabel()->sizeThatFits().width() <= button->width());
        QWidget* top = button->window();
        const QRect shown(button->mapTo(top, QPoint()), button->size());
        QVERIFY(shown.top() >= 0);
        // shown.right() is the last pixel column, x + width - 1. If the window were 320 wide, the
        // right edge would be 309 and the left edge 237, which leaves 10 px of margin.
        QCOMPARE(shown.right(), top->width() - 1 - 10);
        QSignalSpy clicked(button, &Button::clicked);
        // The click goes to the window at the button's centre, so hit-testing runs through the
        // real widget tree and fails if anything lies over the button.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, shown.center());
        QCOMPARE(clicked.size(), 1);
    }

    void emptyTextIsNeitherStoredNorSent()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        ChatMainViewController* screen = f.stage.open(row);
        screen->chatControlPannelSendMessage(nullptr, QString());
        // Waits anyway, so that a request wrongly queued for the empty text would have reached the
        // service before the check.
        QVERIFY(f.settled());
        QVERIFY(messagesOf(f.stage, row).isEmpty());
        QVERIFY(f.sent().isEmpty());
    }

    // A text goes out as a pending row, one inserted row that scrolls to the bottom and pulses once in sight;
    // its outcome changes that row alone.
    void aTextIsStoredSentAndMarked()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        // Thirty earlier messages at times 0 to 29 put the new one at row 30 and make the list
        // tall enough to scroll.
        for (int i = 0; i < 30; ++i)
            f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, QStringLiteral("第%1条").arg(i), i);
        ChatMainViewController* screen = f.stage.open(row);
        // Starting at the top makes the later jump to the bottom observable.
        screen->chatTable()->scrollToTop();
        QSignalSpy inserted(screen->listModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(screen->listModel(), &QAbstractItemModel::modelReset);
        screen->chatControlPannelSendMessage(nullptr, QStringLiteral("我在门口"));
        // Exactly one insertion and, below, no reset: sending must not rebuild the model.
        QCOMPARE(inserted.size(), 1);
        auto mine = messagesOf(f.stage, row).last();
        QCOMPARE(mine->state(), qint64(ChatMessage::StatePending));
        // After the full scroll duration the bar must sit at its maximum and the pulse must have
        // started.
        f.clock().advance(ChatMainViewController::kScrollMs);
        QScrollBar* bar = screen->chatTable()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(screen->pulseClockRunning());
        // Created after the pending checks, so it counts only changes from here on: the single
        // change to done, at row 30.
        QSignalSpy changed(screen->listModel(), &QAbstractItemModel::dataChanged);
        QVERIFY(f.settled());
        QTRY_COMPARE(mine->state(), qint64(ChatMessage::StateDone));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 30);
        QCOMPARE(reset.size(), 0);
        // One more pulse frame stops the pulse clock, so the pulse plays once.
        f.clock().advance(ChatMainViewController::kPulseFrameMs);
        QVERIFY(!screen->pulseClockRunning());
        const auto requests = f.sent();
        QCOMPARE(requests.size(), 1);
        // The request carries the typed text and the order and driver ids that the stage's driver
        // order was built with.
        QCOMPARE(requests.first().params.value("txt"), QStringLiteral("我在门口"));
        QCOMPARE(requests.first().params.value("oid"), QStringLiteral("o1"));
        QCOMPARE(requests.first().params.value("did"), QStringLiteral("d1"));
    }

    // A text typed into the panel and sent with the return key glides the list from where the passenger left
    // it down to the new last row in 0.3 s.
    void aNewMessageGlidesTheListDown()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        for (int i = 0; i < 30; ++i)
            f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, QStringLiteral("第%1条").arg(i), i);
        ChatMainViewController* screen = f.stage.open(row);
        screen->showChatTable(true, false);
        ChatControlView* panel = screen->chatControlPannel();
        // The switch button turns the panel to text entry; a second of scheduler time lets the
        // field take focus.
        clickInWindow(panel->switchBtn());
        f.clock().advance(1000);
        QVERIFY(panel->messageField()->hasFocus());
        QScrollBar* bar = screen->chatTable()->verticalScrollBar();
        // Starting at 0 gives the glide the whole list to travel.
        bar->setValue(0);
        QWindow* window = panel->window()->windowHandle();
        // Keys go to the window, so they follow real focus into the message field; Return sends.
        for (char c : { 'o', 'k' })
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(screen->listModel()->rowCount(), 31);
        // Halfway through the scroll duration the bar must be strictly between top and bottom,
        // which shows a glide rather than a jump.
        f.clock().advance(ChatMainViewController::kScrollMs / 2);
        QVERIFY(bar->value() > 0);
        QVERIFY(bar->value() < bar->maximum());
        f.clock().advance(ChatMainViewController::kScrollMs / 2);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(f.settled());
    }

    // Columns are the mute setting, the outcome code given to msgCallback, the expected plays of
    // the sent sound and the expected toasts. Outcome 0 sounds unless muted; outcome 1 shows the
    // closed-conversation toast whether muted or not and never sounds.
    void outcomeSoundAndRefusal_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<QStringList>("toasts");
        const QStringList closed { "对方已经关闭了对话，请尝试电话联系" };
        QTest::newRow("sent") << false << 0 << 1 << QStringList();
        QTest::newRow("sent, muted") << true << 0 << 0 << QStringList();
        QTest::newRow("refused") << false << 1 << 0 << closed;
        QTest::newRow("refused, muted") << true << 1 << 0 << closed;
    }
    void outcomeSoundAndRefusal()
    {
        QFETCH(bool, mute);
        QFETCH(int, outcome);
        QFETCH(int, sounds);
        QFETCH(QStringList, toasts);
        Fixture f;
        // The mute flag is read from the signed-in user's settings under the ringer's key.
        f.service.env().loginInfo().setSettingInfo(QVariantMap { { MessageRinger::kMuteKey, mute } });
        ChatMainViewController* screen = f.stage.open(f.stage.driverOrder());
        screen->msgCallback(outcome);
        QCOMPARE(f.sentSounds(), sounds);
        QCOMPARE(toastTexts(), toasts);
        // Runs work still scheduled on the manual clock while the fixture is alive.
        f.clock().advance(10'000);
    }

    // A push raises the list only when its oid equals this screen's order; another order and the
    // empty oid leave it down.
    void pushesRaiseOnlyTheirOwnConversation_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<bool>("raised");
        QTest::newRow("this order") << "o1" << true;
        QTest::newRow("another order") << "o9" << false;
        QTest::newRow("the assistant") << "" << false;
    }
    void pushesRaiseOnlyTheirOwnConversation()
    {
        QFETCH(QString, oid);
        QFETCH(bool, raised);
        Fixture f;
        ChatMainViewController* screen = f.stage.open(f.stage.driverOrder());
        QVERIFY(!screen->isTableRaised());
        // Posted on the default center with type 1 and only the oid varying; the raise is read
        // after its full delay.
        NotificationCenter::defaultCenter()->postNotificationName(
            AppNotifications::kTCPDataReceived, nullptr, { { "oid", oid }, { "type", 1 } });
        f.clock().advance(ChatMainViewController::kRaiseMs);
        QCOMPARE(screen->isTableRaised(), raised);
    }

    // The text field's focus brings the desktop's keyboard, which has no height: the panel stays where it
    // rests, the list reaches down to it and the keyboard catcher covers the list; a push asking the list to
    // rise moves nothing then. A click on the list takes the keyboard away; the list stays raised.
    void withTheKeyboardUpTheListDoesNotMove()
    {
        Fixture f;
        ChatMainViewController* screen = f.stage.open(f.stage.driverOrder());
        screen->showChatTable(true, false);
        const int height = Screen::bounds().height();
        ChatControlView* panel = screen->chatControlPannel();
        // The panel rests 51 px tall with its top 115 px above the screen bottom. For a 568 px
        // screen that is y 453, and the panel ends at 504.
        const QRect rest(0, height - 115, 320, 51);
        QCOMPARE(panel->geometry(), rest);
        clickInWindow(panel->switchBtn());
        f.clock().advance(KeyboardNotifications::kSlideMs);
        QVERIFY(panel->messageField()->hasFocus());
        QCOMPARE(panel->geometry(), rest);
        // The holder reaches 61 px below the point 168 px above the bottom, so it is height - 107
        // tall (461 for 568). The table inside starts 35 px down and is 426 tall.
        const QRect up(0, 0, 320, height - 168 + 61);
        QCOMPARE(screen->tableHolder()->geometry(), up);
        QCOMPARE(screen->chatTable()->geometry(), QRect(0, 35, 320, up.height() - 35));
        // The catcher is visible only while the keyboard is up; clicking it is what dismisses the
        // keyboard below.
        QVERIFY(screen->hiddenBtn()->isVisible());
        NotificationCenter::defaultCenter()->postNotificationName(
            AppNotifications::kTCPDataReceived, nullptr, { { "oid", "o1" }, { "type", 1 } });
        f.clock().advance(ChatMainViewController::kRaiseMs);
        QCOMPARE(screen->tableHolder()->geometry(), up);
        // Dismissing returns the panel to record mode. The list stays raised, but the table
        // shrinks to height - 189 (379 for 568), 47 px shorter than with the keyboard up.
        clickInWindow(screen->hiddenBtn());
        f.clock().advance(KeyboardNotifications::kSlideMs);
        QVERIFY(!panel->messageField()->hasFocus());
        QVERIFY(panel->isRecordMode());
        QCOMPARE(panel->geometry(), rest);
        QVERIFY(screen->isTableRaised());
        QCOMPARE(screen->chatTable()->geometry(), QRect(0, 35, 320, height - 189));
        QVERIFY(screen->hiddenBtn()->isHidden());
    }

    // All four pairings of a driver or assistant row with the keyboard down or up.
    void theNewestRowStandsAboveThePanel_data()
    {
        QTest::addColumn<bool>("assistant");
        QTest::addColumn<bool>("typing");
        QTest::newRow("driver's order") << false << false;
        QTest::newRow("driver's order, typing") << false << true;
        QTest::newRow("assistant") << true << false;
        QTest::newRow("assistant, typing") << true << true;
    }
    // The list keeps its frame, part of which lies under the input panel, but its rows end where the panel
    // begins: the newest row scrolled to the bottom stands whole right above the panel, and a click on the
    // lower edge of its bubble reaches it.
    void theNewestRowStandsAboveThePanel()
    {
        QFETCH(bool, assistant);
        QFETCH(bool, typing);
        Fixture f;
        auto row = assistant ? f.stage.assistantRow() : f.stage.driverOrder();
        for (int i = 0; i < 20; ++i)
            f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, QStringLiteral("第%1条").arg(i), i);
        // A three-unit voice clip as the newest row; the unread count of 1 makes the open raise
        // and scroll the list.
        f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", 30)->setAdditionalinfo(3.0);
        row->setUnread(1);
        f.stage.store->managedObjectContext()->save();
        ChatMainViewController* screen = f.stage.open(row);
        ChatControlView* panel = screen->chatControlPannel();
        if (typing)
            clickInWindow(panel->switchBtn());
        // Covers a keyboard slide and a full scroll, so either path has ended before geometry is
        // read.
        f.clock().advance(KeyboardNotifications::kSlideMs + ChatMainViewController::kScrollMs);
        QListView* table = screen->chatTable();
        QWidget* top = table->window();
        const int panelTop = panel->mapTo(top, QPoint()).y();
        // The table's frame reaches below the panel's top, so the check below concerns where rows
        // end, not where the frame ends.
        QVERIFY(table->mapTo(top, QPoint(0, table->height())).y() > panelTop);
        const int last = screen->listModel()->rowCount() - 1;
        const QRect rowRect = table->visualRect(screen->listModel()->index(last));
        // visualRect's bottom is inclusive, so bottom + 1 is the first pixel under the row. For a
        // bottom of 452 the panel top must be 453.
        QCOMPARE(table->viewport()->mapTo(top, rowRect.bottomLeft()).y() + 1, panelTop);
        // With the keyboard up the catcher covers the list, so a click would not reach the row.
        if (typing)
            return;
        // The bubble frame is in row coordinates; the click lands 3 px above its lower edge,
        // centred across it.
        const ChatTableCell& cell = screen->itemDelegate()->messageCellForRow(last, rowRect.width());
        const QRectF bubble = cell.bubbleFrame();
        QSignalSpy taps(screen->itemDelegate(), &ChatItemDelegate::clickForAudioPlayAtIndex);
        clickInWindow(
            table->viewport(), rowRect.topLeft() + QPointF(bubble.center().x(), bubble.bottom() - 3).toPoint());
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().first().toInt(), last);
    }

    // Opening sweeps own messages an earlier run left sending; one that is on its way stays as it is.
    void theSweepSparesTheMessageInFlight()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        // All three are added in the state the checks below read back as pending; only the
        // passenger-side ones are the user's own.
        auto stranded = f.stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypeText, "a", 1, 2);
        auto inFlight = f.stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypeText, "b", 2, 2);
        auto downloading = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", 3, 2);
        // A held reply keeps the send unanswered until releaseHeld, so the message is still in
        // flight when the screen opens.
        ScriptedReply held = ScriptedReply::code(ServiceCommand::SendMessage, 0);
        held.hold = true;
        f.service.service().setReply(ServiceCommand::SendMessage, held);
        // The send is made for a separate owner object, so the in-flight message does not belong
        // to the screen being opened.
        QObject earlier;
        f.stage.sender->addCallbackCallback(&earlier, [](int) {});
        f.stage.sender->sendMessageParamFileUserData(&earlier, { { "pid", "u1" }, { "type", 1 } }, {}, inFlight);
        QVERIFY(f.stage.sender->isSending(inFlight));
        f.stage.open(row);
        QCOMPARE(stranded->state(), qint64(ChatMessage::StateFailed));
        QCOMPARE(inFlight->state(), qint64(ChatMessage::StatePending));
        // A received voice clip is not the user's own, so the sweep leaves it pending.
        QCOMPARE(downloading->state(), qint64(ChatMessage::StatePending));
        // Waits until the held request has reached the service before releasing it, then drains
        // the queue so the test ends idle.
        QTRY_COMPARE(f.service.service().heldCount(), 1);
        f.service.service().releaseHeld();
        QVERIFY(f.settled());
    }

    // Two taps on the failed mark send the message once; a received message that failed never goes.
    void aFailedMessageGoesAgainOnce()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        // Row 0 is a failed received clip, row 1 a failed passenger text; resending row 0 must do
        // nothing.
        f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", 1, 3);
        auto failed = f.stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypeText, "在吗", 2, 3);
        ChatMainViewController* screen = f.stage.open(row);
        screen->clickForResend(0);
        screen->clickForResend(1);
        screen->clickForResend(1);
        // After the repeated tap the text is pending, and exactly one request with its text
        // reaches the service.
        QCOMPARE(failed->state(), qint64(ChatMessage::StatePending));
        QVERIFY(f.settled());
        QTRY_COMPARE(failed->state(), qint64(ChatMessage::StateDone));
        QCOMPARE(f.sent().size(), 1);
        QCOMPARE(f.sent().first().params.value("txt"), QStringLiteral("在吗"));
    }

    // Taps reach the row's cell where they land: the failed mark sends again, a text bubble does nothing.
    void tapsGoByWhatTheyHit()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        auto text = f.stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypeText, "在吗", 2, 3);
        ChatMainViewController* screen = f.stage.open(row);
        screen->showChatTable(true, false);
        QListView* table = screen->chatTable();
        const QRect rowRect = table->visualRect(screen->listModel()->index(0));
        const ChatTableCell& cell = screen->itemDelegate()->messageCellForRow(0, rowRect.width());
        // Clicks go straight to the viewport at frame centres from the delegate, so the first hits
        // the bubble and the second the warning mark.
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, rowRect.topLeft() + cell.bubbleFrame().center().toPoint());
        QCOMPARE(text->state(), qint64(ChatMessage::StateFailed));
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, rowRect.topLeft() + cell.warningFrame().center().toPoint());
        QCOMPARE(text->state(), qint64(ChatMessage::StatePending));
        QVERIFY(f.settled());
    }

    // Raised and scrolled to its end, the list shows its newest message whole above the input panel: a click
    // on the lower edge of the newest photo's bubble, right of the hold-to-talk button, opens the photo.
    void theNewestMessageShowsWholeAboveTheInputPanel()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        for (int i = 0; i < 8; ++i)
            f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, "我快到了", 1 + i);
        // The photo is written as a real JPEG under the test root and added last, at time 100,
        // after the eight texts.
        QImage picture(480, 640, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = f.service.env().root() + "/photo.jpg";
        QVERIFY(picture.save(path, "JPEG"));
        auto photo = f.stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypePicture, "", 100);
        photo->setMsglocalpath(path);
        photo->setAdditionalinfo(1);
        ChatMainViewController* screen = f.stage.open(row);
        screen->showChatTable(true, false);
        QListView* table = screen->chatTable();
        table->scrollToBottom();
        const int last = screen->listModel()->rowCount() - 1;
        const QRect rowRect = table->visualRect(screen->listModel()->index(last));
        const ChatTableCell& cell = screen->itemDelegate()->messageCellForRow(last, rowRect.width());
        const QRectF bubble = cell.bubbleFrame().translated(rowRect.topLeft());
        // 8 px in from the bubble's right edge and 2 px above its bottom, in viewport coordinates.
        clickInWindow(table->viewport(), QPointF(bubble.right() - 8, bubble.bottom() - 2).toPoint());
        QVERIFY(screen->photoPreview() && screen->photoPreview()->isVisible());
    }

    // The single tap does not wait to see whether a second one follows: a double click on a voice clip's play
    // icon reports its first click as a tap; the second makes the double click, which the row does not use.
    void aDoubleClickIsAlsoASingleTap()
    {
        Fixture f;
        auto row = f.stage.driverOrder();
        auto clip = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", 2);
        clip->setAdditionalinfo(3.0);
        ChatMainViewController* screen = f.stage.open(row);
        screen->showChatTable(true, false);
        // Lets the raise finish, so row geometry is read from the list's final position.
        f.clock().advance(ChatMainViewController::kRaiseMs);
        QListView* table = screen->chatTable();
        const QRect rowRect = table->visualRect(screen->listModel()->index(0));
        const ChatTableCell& cell = screen->itemDelegate()->messageCellForRow(0, rowRect.width());
        QSignalSpy taps(screen->itemDelegate(), &ChatItemDelegate::clickForAudioPlayAtIndex);
        QWidget* top = table->window();
        // The double click goes to the window at the play icon's centre, which is the cell's
        // picture frame for a voice row.
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {},
            table->viewport()->mapTo(top, rowRect.topLeft() + cell.pictureFrame().center().toPoint()));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().first().toInt(), 0);
    }

    // A photo opens full-screen, zooms between fitted and twice that, and closes on a tap; an unreadable one
    // opens nothing.
    void thePhotoPreview()
    {
        Fixture f;
        auto row = f.stage.assistantRow();
        // A real JPEG for row 0; row 1 points at a file that is never written.
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = f.service.env().root() + "/photo.jpg";
        QVERIFY(picture.save(path, "JPEG"));
        auto photo = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypePicture, "", 1);
        photo->setMsglocalpath(path);
        auto broken = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypePicture, "", 2);
        broken->setMsglocalpath(f.service.env().root() + "/missing.jpg");
        ChatMainViewController* screen = f.stage.open(row);
        // The unreadable photo must not even create a preview.
        screen->clickForPhotoAtIndex(1);
        QVERIFY(!screen->photoPreview());
        screen->clickForPhotoAtIndex(0);
        auto* preview = qobject_cast<ChatPhotoPreview*>(screen->photoPreview());
        QVERIFY(preview && preview->isVisible());
        // Waits out the fade-in before sending wheel events to the preview.
        f.clock().advance(ChatMainViewController::kPreviewFadeMs);
        // Twenty notches of 120 each, far more than enough to hit the ceiling, so the zoom must be
        // clamped at kMaximumZoom.
        for (int i = 0; i < 20; ++i) {
            QWheelEvent wheel(
                QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(preview, &wheel);
        }
        QCOMPARE(preview->zoom(), ChatPhotoPreview::kMaximumZoom);
        // Below the fitted size the zoom is clamped to 1.0.
        preview->setZoom(0.3);
        QCOMPARE(preview->zoom(), 1.0);
        QTest::mouseClick(preview, Qt::LeftButton);
        // After the fade-out the preview is hidden and has let go of its image.
        f.clock().advance(ChatMainViewController::kPreviewFadeMs);
        QVERIFY(!preview->isVisible());
        QVERIFY(preview->image().isNull());
    }

    void aHoldEndsWhenCancelled()
    {
        Fixture f;
        ChatMainViewController* screen = f.stage.open(f.stage.driverOrder());
        ChatControlView* panel = screen->chatControlPannel();
        QTest::mousePress(panel->voiceRecorder(), Qt::LeftButton);
        QVERIFY(panel->isHolding());
        // Without a microphone the hold says so, and its end does nothing more.
        QVERIFY(screen->speakBgView()->isHidden());
        // Hiding the recorder counts as a cancel and must end the hold.
        panel->voiceRecorder()->hide();
        QVERIFY(!panel->isHolding());
    }

    // The assistant's conversation opens without a row when the store could not make one: a clip held and
    // released there is neither sent nor kept, and the overlay goes.
    void aClipWithoutARowIsDropped()
    {
        Fixture f;
        // Input is on with 8000 * 5 samples of tone, so a two-second hold records real audio.
        f.devices.setHasInput(true);
        f.devices.setInputPcm(toneSweep(8000 * 5));
        auto* screen = new ChatMainViewController(f.stage.services());
        // Built directly, with no row and as an old room, to copy the screen the assistant gets
        // when the store yields no row.
        screen->setHistroyListItem(nullptr);
        screen->setIsNewRoom(false);
        f.stage.navigation->pushViewControllerAnimated(screen, false);
        QWidget* hold = screen->chatControlPannel()->voiceRecorder();
        QWidget* top = hold->window();
        const QPoint at = hold->mapTo(top, hold->rect().center());
        // Press and release go through the window at the recorder's centre, so the real hit-test
        // and hold handling run.
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY(screen->speakBgView()->isVisible());
        f.clock().advance(2000);
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY(screen->speakBgView()->isHidden());
        // No .amr file may remain in the recorder folder, and after the queue drains no send may
        // have reached the service.
        QVERIFY(QDir(CnHelper::getRecorderFolder()).entryList({ "*.amr" }).isEmpty());
        QVERIFY(f.settled());
        QVERIFY(f.sent().isEmpty());
    }
};

// Creates the application object and runs every test slot, with each _data slot's rows.
QTEST_MAIN(TestChatMainViewController)
#include "tst_chatmainviewcontroller.moc"
