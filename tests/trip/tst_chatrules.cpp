/*
 * Tests the chat screen's pure rules and its list model. ChatCellGeometry and SystemCellGeometry
 * compute row heights and bubble and button frames through a FixedTextMeasurer, and
 * SystemMessageContent parses system-message JSON. ChatSendRules builds send and resend parameters
 * and decides which messages may go again or are marked failed. The later slots fill a temporary
 * LocalStore through StoreFixture and fetch one order's conversation through a
 * FetchedResultsController. They then check that ChatListModel follows the store's saves row by
 * row. Every slot builds its own fixture, so no state passes between rows.
 */
#include "app/store/FetchedResultsController.h"
#include "platform/Json.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/trip/FixedTextMeasurer.h"
#include "trip/ChatCellGeometry.h"
#include "trip/ChatListModel.h"
#include "trip/ChatSendRules.h"
#include "trip/SystemCellGeometry.h"
#include "trip/SystemMessageContent.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace lantu;

namespace {

using Params = QVariantMap;

// A store with one driver's order, the assistant's row and an order without a driver yet.
struct StoreFixture
{
    // dir is declared before store, so the temporary folder exists when the store's path is built
    // and outlives the store on destruction.
    StoreFixture()
        : store(dir.path() + QStringLiteral("/data.sqlite"))
    {
        // All three orders belong to user u1, but only o1 has a driver id. The assistant row uses
        // HistroyList::kAssistantOrderId, and the expected keys in requestFields depend on these
        // differences.
        order = makeOrder(store, "o1", "u1", "d1");
        assistant = makeOrder(store, HistroyList::kAssistantOrderId, "u1");
        noDriver = makeOrder(store, "o2", "u1");
        // One save makes the three rows visible to fetches before any test adds messages.
        store.save();
    }

    std::shared_ptr<ChatMessage> add(int side, int type, double date, const QString& content = QString())
    {
        // Every message goes into o1's conversation. sortdate rises by one per call, so messages
        // keep insertion order whatever date is given, and dates may repeat.
        auto message = makeMessage(store, order, side, type, true, ++sortdate);
        message->setDate(date);
        message->setMsgcontent(content);
        // Messages start as done; tests that need pending or failed set the state after add.
        message->setState(ChatMessage::StateDone);
        return message;
    }

    QTemporaryDir dir;
    LocalStore store;
    std::shared_ptr<HistroyList> order;
    std::shared_ptr<HistroyList> assistant;
    std::shared_ptr<HistroyList> noDriver;
    double sortdate = 0;
};

} // namespace

class TestChatRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateLineAtTwoMinutes_data()
    {
        QTest::addColumn<std::optional<double>>("preDate");
        QTest::addColumn<qreal>("height");
        // The row's own date is 1000. A date line costs 30 when there is no previous row or the
        // gap reaches 120 s, so 119 s gives 0, and a previous date later than this one (5000)
        // gives 0 too.
        QTest::newRow("first row") << std::optional<double>() << qreal(30);
        QTest::newRow("119 s later") << std::optional<double>(1000 - 119) << qreal(0);
        QTest::newRow("120 s later") << std::optional<double>(1000 - 120) << qreal(30);
        QTest::newRow("older above") << std::optional<double>(5000) << qreal(0);
    }
    void dateLineAtTwoMinutes()
    {
        QFETCH(std::optional<double>, preDate);
        QFETCH(qreal, height);
        QCOMPARE(ChatCellGeometry::heightForDateTip(1000, preDate), height);
        // A voice row adds 71 on top of the same date-line rule.
        QCOMPARE(ChatCellGeometry::heightForAudio(1000, preDate), height + 71);
    }

    void voiceBubbleWidth_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qreal>("width");
        // voiceSeconds truncates toward zero (32.9 gives 32) and maps negative, NaN and infinite
        // durations to 0, so infinity gets the shortest bubble, not the longest.
        QTest::newRow("0.9 s") << 0.9 << 0 << qreal(71);
        QTest::newRow("32 s") << 32.0 << 32 << qreal(199);
        QTest::newRow("32.9 s") << 32.9 << 32 << qreal(199);
        // The width runs from 71 at 0 s to 199 at 32 s; from 33 s on it stays at 201, as the hour
        // row shows.
        QTest::newRow("33 s") << 33.0 << 33 << qreal(201);
        QTest::newRow("an hour") << 3600.0 << 3600 << qreal(201);
        QTest::newRow("-5 s") << -5.0 << 0 << qreal(71);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0 << qreal(71);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0 << qreal(71);
    }
    void voiceBubbleWidth()
    {
        QFETCH(double, duration);
        QFETCH(int, seconds);
        QFETCH(qreal, width);
        QCOMPARE(ChatCellGeometry::voiceSeconds(duration), seconds);
        QCOMPARE(ChatCellGeometry::voiceContentWidth(ChatCellGeometry::voiceSeconds(duration)), width);
    }

    void rowHeightsByContent()
    {
        const FixedTextMeasurer measurer;
        // With no previous date, the empty text pays the 30-point date line plus the base 40.
        QCOMPARE(ChatCellGeometry::heightForText(measurer, QString(), 0, std::nullopt, false), qreal(30 + 40));
        // 25 characters: 200 points a line, so two lines.
        QCOMPARE(ChatCellGeometry::heightForText(measurer, QString(25, 'a'), 0, 0.0, false), qreal(40 + 40));
        // The final flag alone lifts the two-line height from 80 to 142; for pictures it lowers
        // 120 to 100.
        QCOMPARE(ChatCellGeometry::heightForText(measurer, QString(25, 'a'), 0, 0.0, true), qreal(142));
        QCOMPARE(ChatCellGeometry::heightForImage(0, 0.0, true), qreal(100));
        QCOMPARE(ChatCellGeometry::heightForImage(0, 0.0, false), qreal(120));
    }

    void bubbleAndWarningBySide()
    {
        // Left bubble: the 100×20 content grows by 25 and 20 to 125×40, and sits at x 15, 10 below
        // the 30-point date line.
        const QRectF left = ChatCellGeometry::bubbleFrame(true, QSizeF(100, 20), 30, false, 320);
        QCOMPARE(left, QRectF(15, 40, 125, 40));
        // The warning sits 10 right of the bubble's right edge (140 + 10) and is centred on it
        // vertically: 40 + (40 − 26) / 2 = 47.
        QCOMPARE(ChatCellGeometry::warningFrame(true, left), QRectF(150, 47, 26, 26));
        const QRectF right = ChatCellGeometry::bubbleFrame(false, QSizeF(60, 80), 0, true, 320);
        // The right bubble in a 320-wide row ends at 303, 17 from the edge. Its warning sits 10 to
        // the left: 222 − 10 − 26 = 186, centred at 12 + 96 / 2 − 13 = 47.
        QCOMPARE(right, QRectF(222, 12, 81, 96));
        QCOMPARE(ChatCellGeometry::warningFrame(false, right), QRectF(186, 47, 26, 26));
    }

    void systemButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qreal>>("xs");
        QTest::addColumn<qreal>("width");
        // One 100-wide button starts at 95, and two leave 24 between them (133 to 157). Three or
        // more shrink to 90 wide and step every 95 points from x 5, so a fourth runs past the
        // panel's right edge at 305.
        QTest::newRow("one") << 1 << QList<qreal> { 95 } << qreal(100);
        QTest::newRow("two") << 2 << QList<qreal> { 33, 157 } << qreal(100);
        QTest::newRow("three") << 3 << QList<qreal> { 5, 100, 195 } << qreal(90);
        QTest::newRow("four: the last past the panel") << 4 << QList<qreal> { 5, 100, 195, 290 } << qreal(90);
    }
    void systemButtons()
    {
        QFETCH(int, count);
        QFETCH(QList<qreal>, xs);
        QFETCH(qreal, width);
        QVariantList actions;
        for (int i = 0; i < count; ++i)
            actions.append(QVariantMap { { "type", i % 3 }, { "aid", i }, { "title", QStringLiteral("b%1").arg(i) } });
        const QString json
            = QString::fromUtf8(Json::serialize(QVariantMap { { "msg", "abc" }, { "action", actions } }));
        const FixedTextMeasurer measurer;
        const auto layout = SystemCellGeometry::layout(measurer, SystemMessageContent::parse(json), 0);
        QVERIFY(layout);
        QCOMPARE(layout->buttons.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(layout->buttons.at(i).x(), xs.at(i));
            QCOMPARE(layout->buttons.at(i).width(), width);
            // Buttons sit 5 below the message text: the panel top at 10 plus one 20-point line.
            QCOMPARE(layout->buttons.at(i).y(), qreal(10 + 20 + 5));
        }
        // The panel spans x 15 to 305 and holds the line plus 41 for the button row. The whole row
        // adds the 30 date line, 20 more and 10 below: 121.
        QCOMPARE(layout->panel, QRectF(15, 10, 290, 10 + 20 + 41));
        QCOMPARE(SystemCellGeometry::heightForSystem(measurer, json, 0, std::nullopt), qreal(30 + 20 + 20 + 41 + 10));
    }

    void systemContentEdges_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<qreal>("contentHeight");
        QTest::addColumn<qreal>("panelHeight");
        // Without an action key, the part below the text costs 10 + 10; with any action list, even
        // an empty one, it costs 41 + 10. The panel is the text plus 20.
        QTest::newRow("no action key") << R"({"msg":"abc"})" << true << qreal(20 + 20 + 10 + 10) << qreal(40);
        // An empty list draws no button but the row still keeps their room.
        QTest::newRow("empty action") << R"({"msg":"abc","action":[]})" << true << qreal(20 + 20 + 41 + 10)
                                      << qreal(40);
        // Without msg the text costs 0 and the panel shrinks to 20.
        QTest::newRow("no msg") << R"({"action":[]})" << true << qreal(0 + 20 + 41 + 10) << qreal(20);
        // 11 lines of 27 characters: the row grows with all of them.
        QTest::newRow("eleven lines") << QStringLiteral(R"({"msg":"%1"})").arg(QString(27 * 11, 'x')) << true
                                      << qreal(220 + 20 + 10 + 10) << qreal(240);
        // JSON that is not an object, or text that is not JSON, gives no layout and a content
        // height of 0.
        QTest::newRow("array") << "[1,2]" << false << qreal(0) << qreal(0);
        QTest::newRow("not json") << "hello" << false << qreal(0) << qreal(0);
    }
    void systemContentEdges()
    {
        QFETCH(QString, json);
        QFETCH(bool, drawn);
        QFETCH(qreal, contentHeight);
        QFETCH(qreal, panelHeight);
        const FixedTextMeasurer measurer;
        QCOMPARE(SystemCellGeometry::contentHeight(measurer, json), contentHeight);
        const auto layout = SystemCellGeometry::layout(measurer, SystemMessageContent::parse(json), 0);
        QCOMPARE(bool(layout), drawn);
        if (layout) {
            QCOMPARE(layout->panel.height(), panelHeight);
            QVERIFY(layout->buttons.isEmpty());
        }
    }

    void actionTypes_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<int>("kind");
        // The type may arrive as an integer, a digit string or a whole double. A fraction, a value
        // past 2, a word or a missing type all give Unknown.
        QTest::newRow("0") << QVariant(0) << int(SystemMessageContent::Answer);
        QTest::newRow("text 1") << QVariant("1") << int(SystemMessageContent::Call);
        QTest::newRow("2.0") << QVariant(2.0) << int(SystemMessageContent::TextMessage);
        QTest::newRow("2.5") << QVariant(2.5) << int(SystemMessageContent::Unknown);
        QTest::newRow("7") << QVariant(7) << int(SystemMessageContent::Unknown);
        QTest::newRow("word") << QVariant("call") << int(SystemMessageContent::Unknown);
        QTest::newRow("missing") << QVariant() << int(SystemMessageContent::Unknown);
    }
    void actionTypes()
    {
        QFETCH(QVariant, type);
        QFETCH(int, kind);
        // The aid is a 64-bit integer beyond the 32-bit range and must come back as its plain
        // digit string, with no exponent or decimal part.
        QVariantMap action { { "aid", 13800138000LL }, { "title", "拨打" } };
        if (type.isValid())
            action.insert("type", type);
        const QString json
            = QString::fromUtf8(Json::serialize(QVariantMap { { "msg", "m" }, { "action", QVariantList { action } } }));
        const auto content = SystemMessageContent::parse(json);
        QVERIFY(content);
        QCOMPARE(content->actions.size(), 1);
        QCOMPARE(content->actions.first().type, kind);
        QCOMPARE(content->actions.first().aid, QStringLiteral("13800138000"));
    }

    void requestFields_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("type");
        QTest::addColumn<Params>("expected");
        // pid is always present. The assistant row adds neither oid nor did, an order adds oid,
        // and did appears only once the order has a driver id.
        QTest::newRow("assistant text") << "assistant" << 1
                                        << Params { { "pid", "u1" }, { "type", 1 }, { "txt", "你好" } };
        QTest::newRow("driver text") << "order" << 1
                                     << Params { { "pid", "u1" }, { "oid", "o1" }, { "did", "d1" }, { "type", 1 },
                                            { "txt", "你好" } };
        QTest::newRow("no driver id yet")
            << "noDriver" << 1 << Params { { "pid", "u1" }, { "oid", "o2" }, { "type", 1 }, { "txt", "你好" } };
        // A 3.9 s clip is sent with length 3, its whole seconds.
        QTest::newRow("3.9 s clip") << "order" << 2
                                    << Params { { "pid", "u1" }, { "oid", "o1" }, { "did", "d1" }, { "type", 2 },
                                           { "length", 3 } };
        // A photo carries the common fields only; no file appears among the params.
        QTest::newRow("photo") << "assistant" << 3 << Params { { "pid", "u1" }, { "type", 3 } };
    }
    void requestFields()
    {
        QFETCH(QString, row);
        QFETCH(int, type);
        QFETCH(Params, expected);
        StoreFixture f;
        const auto& order = row == "assistant" ? f.assistant : row == "order" ? f.order : f.noDriver;
        const QVariantMap common = ChatSendRules::commonParams("u1", *order, order->orderid());
        const QVariantMap params = type == 1 ? ChatSendRules::textParams(common, "你好")
            : type == 2                      ? ChatSendRules::voiceParams(common, 3.9)
                                             : ChatSendRules::photoParams(common);
        QCOMPARE(params, expected);
    }

    void resendByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Params>("expected");
        QTest::addColumn<QString>("file");
        // A text message sends its content, here a path, as the text. Voice and photo carry the
        // local path as the file, and voice also its length, 3 from the stored 3.9. An unknown
        // type returns only the given base params and no file.
        QTest::newRow("text") << 1 << Params { { "pid", "u1" }, { "type", 1 }, { "txt", "/p/a.amr" } } << QString();
        QTest::newRow("voice") << 2 << Params { { "pid", "u1" }, { "type", 2 }, { "length", 3 } } << "/p/a.amr";
        QTest::newRow("photo") << 3 << Params { { "pid", "u1" }, { "type", 3 } } << "/p/a.amr";
        QTest::newRow("unknown type") << 9 << Params { { "pid", "u1" } } << QString();
    }
    void resendByType()
    {
        QFETCH(int, type);
        QFETCH(Params, expected);
        QFETCH(QString, file);
        StoreFixture f;
        auto message = f.add(ChatMessage::SidePassenger, type, 0, "/p/a.amr");
        message->setMsglocalpath("/p/a.amr");
        message->setAdditionalinfo(3.9);
        // Only the passed base params appear in the result, never the order's oid or did.
        const auto request = ChatSendRules::resendRequest(*message, { { "pid", "u1" } });
        QCOMPARE(request.params, expected);
        QCOMPARE(request.file, file);
    }

    void onlyOwnFailedIdleMessagesGoAgain_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("resend");
        // As the row names show, side 2 is the passenger's own, 1 is received and 0 is system;
        // state 3 is failed, 2 pending and 1 sent. Only an own failed message that is not already
        // being sent may go again.
        QTest::newRow("own failed") << 2 << 3 << false << true;
        QTest::newRow("own failed, in flight again") << 2 << 3 << true << false;
        QTest::newRow("own pending") << 2 << 2 << false << false;
        QTest::newRow("own sent") << 2 << 1 << false << false;
        QTest::newRow("received, download failed") << 1 << 3 << false << false;
        QTest::newRow("system") << 0 << 3 << false << false;
    }
    void onlyOwnFailedIdleMessagesGoAgain()
    {
        QFETCH(int, side);
        QFETCH(int, state);
        QFETCH(bool, sending);
        QFETCH(bool, resend);
        StoreFixture f;
        auto message = f.add(side, ChatMessage::TypeText, 0, "x");
        message->setState(state);
        QCOMPARE(ChatSendRules::canResend(*message, sending), resend);
    }

    void sweepFailsOnlyStrandedOwnMessages()
    {
        StoreFixture f;
        auto stranded = f.add(ChatMessage::SidePassenger, ChatMessage::TypeText, 0, "a");
        auto inFlight = f.add(ChatMessage::SidePassenger, ChatMessage::TypeVoice, 0, "b");
        auto downloading = f.add(ChatMessage::SideDriver, ChatMessage::TypePicture, 0, "c");
        auto sent = f.add(ChatMessage::SidePassenger, ChatMessage::TypeText, 0, "d");
        for (const auto& m : { stranded, inFlight, downloading })
            m->setState(ChatMessage::StatePending);
        // The predicate reports which messages are still being sent. Only own pending messages it
        // does not claim turn failed, and only those come back in the returned list.
        const auto changed = ChatSendRules::markUnsentFailed(
            { stranded, inFlight, downloading, sent }, [&](const auto& m) { return m == inFlight; });
        QCOMPARE(changed, QList<std::shared_ptr<ChatMessage>> { stranded });
        QCOMPARE(stranded->state(), qint64(ChatMessage::StateFailed));
        QCOMPARE(inFlight->state(), qint64(ChatMessage::StatePending));
        // A pending received message is left alone, because only the passenger's side is swept.
        QCOMPARE(downloading->state(), qint64(ChatMessage::StatePending));
        QCOMPARE(sent->state(), qint64(ChatMessage::StateDone));
    }

    void rowKindsFollowSideHeightsFollowType()
    {
        StoreFixture f;
        // The rows are two system-side messages (one with the text type), a driver row of type 5
        // outside the named types, and a voice row 10 s later.
        f.add(ChatMessage::SideSystem, ChatMessage::TypeSystem, 1000, R"({"msg":"abc"})");
        f.add(ChatMessage::SideSystem, ChatMessage::TypeText, 1000, "abc");
        f.add(ChatMessage::SideDriver, 5, 2000, "abc");
        f.add(ChatMessage::SideDriver, ChatMessage::TypeVoice, 2010, QString());
        f.store.save();
        FetchedResultsController controller(&f.store, ChatMessage::conversationRequest(f.order));
        QVERIFY(controller.performFetch().isNull());
        const FixedTextMeasurer measurer;
        ChatListModel model(&controller, measurer);
        QCOMPARE(model.rowCount(), 4);
        // Row kind follows the side, so a system-side text row is still System.
        QCOMPARE(model.kindAt(0), ChatListModel::RowKind::System);
        QCOMPARE(model.kindAt(1), ChatListModel::RowKind::System);
        QCOMPARE(model.kindAt(2), ChatListModel::RowKind::Message);
        // The height is the 30 date line plus the content height of 60 that systemContentEdges
        // finds for {"msg":"abc"}.
        QCOMPARE(model.heightAt(0), qreal(30 + 20 + 20 + 10 + 10));
        // A message of unknown type measures 0 high.
        QCOMPARE(model.heightAt(2), qreal(0));
        // The voice row is only 10 s after the row above, so it gets no date line: 71.
        QCOMPARE(model.heightAt(3), qreal(71));
        model.heightAt(0);
        model.heightAt(3);
        // Heights are cached. Rows 0, 2 and 3 were each measured once and row 1 never, so the
        // repeated calls add nothing.
        QCOMPARE(model.measureCount(), 3);
    }

    // An insert is one inserted row and re-measures the row below; an update changes that row alone.
    void changesArriveRowByRow()
    {
        StoreFixture f;
        auto first = f.add(ChatMessage::SideDriver, ChatMessage::TypeText, 1000, "a");
        auto last = f.add(ChatMessage::SideDriver, ChatMessage::TypeText, 1100, "b");
        f.store.save();
        FetchedResultsController controller(&f.store, ChatMessage::conversationRequest(f.order));
        QVERIFY(controller.performFetch().isNull());
        const FixedTextMeasurer measurer;
        ChatListModel model(&controller, measurer);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy content(&model, &ChatListModel::contentDidChange);

        // An own pending message 50 s after the last one is inserted at row 2 with no date line:
        // one 20-point line plus 40.
        auto mine = f.add(ChatMessage::SidePassenger, ChatMessage::TypeText, 1150, "c");
        mine->setState(ChatMessage::StatePending);
        f.store.save();
        QCOMPARE(inserted.size(), 1);
        // rowsInserted carries parent, first and last, so argument 1 is the first inserted row.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(content.size(), 1);
        // contentDidChange carries true for this insert and false for the update that follows.
        QCOMPARE(content.first().first().toBool(), true);
        QCOMPARE(model.heightAt(2), qreal(20 + 40));

        changed.clear();
        mine->setState(ChatMessage::StateDone);
        f.store.save();
        QCOMPARE(changed.size(), 1);
        // dataChanged names only row 2, so the state change touched no other row.
        QCOMPARE(changed.first().first().toModelIndex().row(), 2);
        QCOMPARE(content.last().first().toBool(), false);

        // Deleting the first row gives the next its date line.
        QCOMPARE(model.heightAt(1), qreal(20 + 40));
        // The deleted row's neighbour becomes row 0 and gains the 30-point date line. This happens
        // through row removal, since the reset spy stays at zero.
        f.store.deleteObject(first);
        f.store.save();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.messageAt(0), last);
        QCOMPARE(model.heightAt(0), qreal(30 + 20 + 40));
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestChatRules)
#include "tst_chatrules.moc"
