#include "app/StoreOperations.h"
#include "app/WaitingScreenPresenter.h"
#include "foundation/CnHelper.h"
#include "foundation/OrderInfo.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace lantu;

namespace {

const QString kUid = QStringLiteral("1001");

// Stands in for the application object that puts the waiting screen back up.
class RecordingPresenter final : public WaitingScreenPresenter
{
public:
    void presentWaitingScreen(const std::shared_ptr<HistroyList>& row) override { presented.append(row); }
    QList<std::shared_ptr<HistroyList>> presented;
};

void signIn(TestEnvironment& env, const QString& uid = kUid)
{
    env.loginInfo().setUid(uid);
    env.loginInfo().setToken(QStringLiteral("token-") + uid);
}

double nowSeconds(TestEnvironment& env)
{
    return double(env.scheduler().now()) / 1000.0;
}

void keepWaitingOrder(TestEnvironment& env, const QString& orderId)
{
    env.defaults().setObjectForKey(orderId, StoreOperations::kOrderIdForLaunch);
    env.defaults().setObjectForKey(
        QVariantMap { { "from", "机场" }, { "to", "火车站" } }, StoreOperations::kOrderInfoForLaunch);
    env.defaults().setObjectForKey(QStringLiteral("/kept/voice.amr"), StoreOperations::kOrderAudioForLaunch);
}

} // namespace

class TestStoreOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newOrderFromTheRideRequest_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QVariant>("stime"); // seconds after now for an immediate order, absolute otherwise
        QTest::addColumn<QVariant>("isdated");
        QTest::addColumn<double>("activityBoost");

        const QVariantMap full { { "from", "人民广场" }, { "to", "虹桥机场" }, { "flat", 31.23 }, { "flng", 121.47 },
            { "carpool", 1 }, { "price", 10 }, { "ecp", 1 } };
        QVariantMap immediate = full;
        OrderInfo::setImmediateTime(immediate, OrderInfo::kDefaultWindowMs);
        QVariantMap booked = full;
        OrderInfo::setBookedTime(booked, 1700003600000);
        QVariantMap bare;
        OrderInfo::setImmediateTime(bare, OrderInfo::kResentBookingWindowMs);

        QTest::newRow("immediate") << "7001" << immediate << QVariant(300.0) << QVariant(false) << 0.0;
        QTest::newRow("booked") << "7002" << booked << QVariant(1700003600.0) << QVariant(true) << 0.0;
        QTest::newRow("no addresses") << "7003" << bare << QVariant(600.0) << QVariant(false) << 0.0;
        QTest::newRow("assistant") << HistroyList::kAssistantOrderId << immediate << QVariant() << QVariant()
                                   << HistroyList::kAssistantTimeBoost;
    }

    void newOrderFromTheRideRequest()
    {
        QFETCH(QString, orderId);
        QFETCH(QVariantMap, record);
        QFETCH(QVariant, stime);
        QFETCH(QVariant, isdated);
        QFETCH(double, activityBoost);
        TestEnvironment env;
        signIn(env);
        env.loginInfo().setOrderInfo(record);
        StoreOperations operations;
        const double now = nowSeconds(env);

        auto row = operations.addNewHistroyItemPassengerId(orderId, kUid);
        QVERIFY(row);
        QVERIFY(!row->hasChanges());
        QCOMPARE(row->orderid(), orderId);
        QCOMPARE(row->userid(), kUid);
        QCOMPARE(row->from(), record.value("from").toString());
        QVERIFY(!row->from().isNull() && !row->to().isNull());
        QCOMPARE(row->orderdate(), now);
        QCOMPARE(row->lastmodifydate(), now + activityBoost);
        QCOMPARE(row->paytype(), qint64(0));
        QVERIFY(row->driverid().isNull());
        QCOMPARE(row->orderState(), QVariant(2));
        QCOMPARE(row->ecp(), record.value("ecp"));
        QCOMPARE(row->value(HistroyList::Lat), record.contains("flat") ? QVariant(31.23) : QVariant());
        if (stime.isValid()) {
            QCOMPARE(row->stime(), isdated.toBool() ? stime.toDouble() : now + stime.toDouble());
            QCOMPARE(row->value(HistroyList::Isdated), isdated);
            QCOMPARE(row->value(HistroyList::Tips), record.contains("price") ? QVariant(qint64(10)) : QVariant());
        } else {
            QVERIFY(!row->value(HistroyList::Stime).isValid());
            QVERIFY(!row->value(HistroyList::Isdated).isValid());
            QVERIFY(!row->value(HistroyList::Tips).isValid());
        }
        QCOMPARE(operations.histroyItemForOrderId(orderId), row);
    }

    void nullOrderIdStoresNothing()
    {
        TestEnvironment env;
        signIn(env);
        StoreOperations operations;
        QVERIFY(!operations.addNewHistroyItemPassengerId(QString(), kUid));
        QCOMPARE(operations.managedObjectContext()->count(FetchRequest(HistroyList::entityDescription())), qint64(0));
    }

    void lookupsBelongToThePassenger()
    {
        TestEnvironment env;
        signIn(env);
        StoreOperations operations;
        LocalStore& store = *operations.managedObjectContext();
        makeOrder(store, "mine", kUid);
        makeOrder(store, "taken", kUid, "d1");
        makeOrder(store, "theirs", "2002");
        QVERIFY(store.save().isNull());

        QVERIFY(operations.histroyItemForOrderId("mine"));
        QVERIFY(!operations.histroyItemForOrderId("theirs"));
        QVERIFY(!operations.histroyItemForOrderId(QString()));
        QCOMPARE(orderIds(operations.getUnfinishOrder(kUid)), QStringList { "mine" });
        QCOMPARE(orderIds(operations.getUnfinishOrder("2002")), QStringList { "theirs" });
        QVERIFY(operations.getUnfinishOrder(QString()).isEmpty());
    }

    void updateSetsOnlyWhatIsGiven_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QVariant>("comment");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("expectedComment");
        QTest::addColumn<QString>("expectedRemark");
        QTest::addColumn<QVariant>("expectedState");

        QTest::newRow("rating of the signed-in passenger")
            << QString() << QVariant(10) << "准时" << QVariant() << QVariant(qint64(10)) << "准时" << QVariant(3);
        QTest::newRow("polled state only")
            << QString("") << QVariant() << QString() << QVariant(4) << QVariant(qint64(1)) << "old" << QVariant(4);
        QTest::newRow("another passenger's order is not touched")
            << "2002" << QVariant(5) << "x" << QVariant(-1) << QVariant(qint64(1)) << "old" << QVariant(3);
    }

    void updateSetsOnlyWhatIsGiven()
    {
        QFETCH(QString, userId);
        QFETCH(QVariant, comment);
        QFETCH(QString, remark);
        QFETCH(QVariant, state);
        TestEnvironment env;
        signIn(env);
        StoreOperations operations;
        auto row = makeOrder(*operations.managedObjectContext(), "7004", kUid, "d1");
        row->setComment(1);
        row->setEvaluateReamrk("old");
        row->setOrderState(3);
        QVERIFY(operations.managedObjectContext()->save().isNull());

        operations.updateHistroyItemUseridCommentEvaluateReamrkOrderState("7004", userId, comment, remark, state);
        QVERIFY(!operations.managedObjectContext()->hasChanges());
        QTEST(row->comment(), "expectedComment");
        QTEST(row->evaluateReamrk(), "expectedRemark");
        QTEST(row->orderState(), "expectedState");
    }

    void receivedAndOwnMessages_data()
    {
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<bool>("received");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("expectedRead");
        QTest::addColumn<int>("expectedUnread");
        QTest::addColumn<int>("expectedState");

        QTest::newRow("received, nothing on screen") << QString() << true << 1 << false << 1 << 1;
        QTest::newRow("received, its conversation on screen") << "7005" << true << 1 << true << 0 << 1;
        QTest::newRow("received, another conversation on screen") << "9999" << true << 1 << false << 1 << 1;
        QTest::newRow("received voice waits for its file") << QString() << true << 2 << false << 1 << 2;
        QTest::newRow("received picture on screen") << "7005" << true << 3 << true << 0 << 2;
        QTest::newRow("own text") << QString() << false << 1 << true << 0 << 2;
        QTest::newRow("own voice") << "9999" << false << 2 << true << 0 << 2;
    }

    void receivedAndOwnMessages()
    {
        QFETCH(QString, onScreen);
        QFETCH(bool, received);
        QFETCH(int, type);
        TestEnvironment env;
        signIn(env);
        StoreOperations operations;
        auto order = makeOrder(*operations.managedObjectContext(), "7005", kUid, "d1", 5);
        QVERIFY(operations.managedObjectContext()->save().isNull());
        operations.setCurrentActiveOrderId(onScreen);
        env.scheduler().advance(60000);

        auto message
            = operations.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
                { .content = "你好",
                    .side = received ? 1 : 2,
                    .type = type,
                    .additionalInfo = 0,
                    .upTime = 1700000000.5,
                    .item = order,
                    .isReceive = received });
        QVERIFY(message);
        QVERIFY(!message->hasChanges());
        QTEST(message->isread(), "expectedRead");
        QTEST(int(message->state()), "expectedState");
        QTEST(int(order->unread()), "expectedUnread");
        QCOMPARE(message->date(), 1700000000.5);
        QCOMPARE(message->sortdate(), nowSeconds(env));
        QCOMPARE(order->lastmodifydate(), nowSeconds(env));
        QCOMPARE(message->msglocalpath(), QString(""));
        QVERIFY(!message->hasgps());
        QCOMPARE(order->unreadMessageCount(operations.managedObjectContext()), qint64(message->isread() ? 0 : 1));
    }

    void messageDetails()
    {
        TestEnvironment env;
        signIn(env);
        StoreOperations operations;
        LocalStore& store = *operations.managedObjectContext();
        auto assistant = makeOrder(store, HistroyList::kAssistantOrderId, kUid, "100000");
        QVERIFY(store.save().isNull());
        LogLines log("lantu.store");
        auto message
            = operations.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
                { .content = QString(),
                    .side = 1,
                    .type = 3,
                    .mediaPath = "/r/photo",
                    .additionalInfo = 2,
                    .gpsInfo = Coordinate { 31.5, 121.25 },
                    .upTime = 10,
                    .item = assistant,
                    .isReceive = true });
        QCOMPARE(message->msgcontent(), QString(""));
        QCOMPARE(message->msglocalpath(), QString("/r/photo"));
        QCOMPARE(message->additionalinfo(), 2.0);
        QVERIFY(message->hasgps());
        QCOMPARE(message->lat(), 31.5);
        QCOMPARE(message->lon(), 121.25);
        QCOMPARE(message->histroyitem(), assistant);
        QCOMPARE(assistant->lastmodifydate(), nowSeconds(env) + HistroyList::kAssistantTimeBoost);
        // A save that worked leaves no line with an empty error.
        QCOMPARE(log.lines(), QStringList());
        // Without its order there is nothing to add the message to.
        QVERIFY(!operations.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
            { .content = "x",
                .side = 1,
                .type = 1,
                .additionalInfo = 0,
                .upTime = 10,
                .item = nullptr,
                .isReceive = true }));
    }

    void ordersAndMessagesSurviveRestart()
    {
        TestEnvironment env;
        signIn(env);
        {
            StoreOperations operations;
            auto row = operations.addNewHistroyItemPassengerId("7006", kUid);
            operations.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
                { .content = "到了吗",
                    .side = 2,
                    .type = 1,
                    .additionalInfo = 0,
                    .upTime = 20,
                    .item = row,
                    .isReceive = false });
            operations.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
                { .content = "到了",
                    .side = 1,
                    .type = 1,
                    .additionalInfo = 0,
                    .upTime = 21,
                    .item = row,
                    .isReceive = true });
        }
        env.restart();
        signIn(env);
        StoreOperations operations;
        auto row = operations.histroyItemForOrderId("7006");
        QVERIFY(row);
        QCOMPARE(row->unread(), qint64(1));
        QStringList texts;
        for (const auto& message : row->messages(operations.managedObjectContext()))
            texts.append(message->msgcontent());
        QCOMPARE(texts, (QStringList { "到了吗", "到了" }));
    }

    void totalUnread_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withAccepted");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("orders") << 1 << true << qint64(2 + 4);
        QTest::newRow("assistant") << 2 << true << qint64(3);
        QTest::newRow("all") << 0 << true << qint64(2 + 4 + 3);
        QTest::newRow("any other kind") << 7 << true << qint64(2 + 4 + 3);
        QTest::newRow("orders, none accepted") << 1 << false << qint64(0);
        QTest::newRow("all, none accepted") << 0 << false << qint64(0);
    }

    void totalUnread()
    {
        QFETCH(int, kind);
        QFETCH(bool, withAccepted);
        TestEnvironment env;
        signIn(env);
        StoreOperations operations;
        LocalStore& store = *operations.managedObjectContext();
        const auto withUnread = [&](const QString& orderId, const QString& userId, const QString& driverId,
                                    int unread) { makeOrder(store, orderId, userId, driverId)->setUnread(unread); };
        if (withAccepted) {
            withUnread(HistroyList::kAssistantOrderId, kUid, "100000", 3);
            withUnread("a", kUid, "d1", 2);
            withUnread("b", kUid, "d2", 4);
        }
        withUnread("waiting", kUid, QString(), 5);
        withUnread("theirs", "2002", "d3", 7);
        QVERIFY(store.save().isNull());
        QTEST(operations.totalUnreadMsgCount(kind), "expected");
    }

    void orderOnScreenClearsTheKeptOrder()
    {
        TestEnvironment env;
        StoreOperations operations;
        keepWaitingOrder(env, "7007");
        operations.setCurrentActiveOrderId(QString());
        QVERIFY(operations.currentActiveOrderId().isEmpty());
        QVERIFY(env.defaults().contains(StoreOperations::kOrderIdForLaunch));
        operations.setCurrentActiveOrderId("7008");
        QCOMPARE(operations.currentActiveOrderId(), QString("7008"));
        for (const QString& key : { StoreOperations::kOrderIdForLaunch, StoreOperations::kOrderInfoForLaunch,
                 StoreOperations::kOrderAudioForLaunch })
            QVERIFY2(!env.defaults().contains(key), qPrintable(key));
    }

    void keptOrderIsShownAgain_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("driverId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("waiting order") << true << true << QString() << true;
        QTest::newRow("got its driver meanwhile") << true << true << "d1" << false;
        QTest::newRow("signed out") << false << true << QString() << false;
        QTest::newRow("nothing kept") << true << false << QString() << false;
    }

    void keptOrderIsShownAgain()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, kept);
        QFETCH(QString, driverId);
        QFETCH(bool, shown);
        TestEnvironment env;
        if (signedIn)
            signIn(env);
        if (kept)
            keepWaitingOrder(env, "7009");
        RecordingPresenter presenter;
        StoreOperations operations;
        operations.setWaitingScreenPresenter(&presenter);
        makeOrder(*operations.managedObjectContext(), "7009", kUid, driverId);
        QVERIFY(operations.managedObjectContext()->save().isNull());

        operations.checkUnHandledOrder();
        QCOMPARE(operations.waitingForPresent(), shown);
        env.scheduler().advance(999);
        QVERIFY(presenter.presented.isEmpty());
        env.scheduler().advance(1);
        QCOMPARE(presenter.presented.size(), shown ? 1 : 0);
        QVERIFY(!operations.waitingForPresent());
        if (shown) {
            QCOMPARE(presenter.presented.first()->orderid(), QString("7009"));
            QCOMPARE(env.loginInfo().orderInfo().value("to").toString(), QString::fromUtf8("火车站"));
            QCOMPARE(env.loginInfo().audioFile(), QString("/kept/voice.amr"));
        } else {
            QVERIFY(env.loginInfo().audioFile().isEmpty());
        }
        QCOMPARE(env.defaults().contains(StoreOperations::kOrderIdForLaunch), kept);
    }

    void declinedPresentationStopsParking_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("signed out before it was shown") << 0;
        QTest::newRow("order deleted before it was shown") << 1;
        QTest::newRow("nobody to show it") << 2;
    }

    void declinedPresentationStopsParking()
    {
        QFETCH(int, change);
        TestEnvironment env;
        signIn(env);
        keepWaitingOrder(env, "7010");
        RecordingPresenter presenter;
        StoreOperations operations;
        operations.setWaitingScreenPresenter(&presenter);
        auto row = makeOrder(*operations.managedObjectContext(), "7010", kUid);
        QVERIFY(operations.managedObjectContext()->save().isNull());
        operations.checkUnHandledOrder();
        QVERIFY(operations.waitingForPresent());

        if (change == 0) {
            env.loginInfo().reset();
        } else if (change == 1) {
            operations.managedObjectContext()->deleteObject(row);
            QVERIFY(operations.managedObjectContext()->save().isNull());
        } else {
            operations.setWaitingScreenPresenter(nullptr);
        }
        env.scheduler().advance(StoreOperations::kPresentDelayMs);
        QVERIFY(presenter.presented.isEmpty());
        QVERIFY(!operations.waitingForPresent());
    }

    void presentationNeedsTheFlag()
    {
        TestEnvironment env;
        signIn(env);
        RecordingPresenter presenter;
        StoreOperations operations;
        operations.setWaitingScreenPresenter(&presenter);
        makeOrder(*operations.managedObjectContext(), "7011", kUid);
        QVERIFY(operations.managedObjectContext()->save().isNull());
        operations.presentWaitingView("7011");
        QVERIFY(presenter.presented.isEmpty());
        // A pushed closure clears the flag before the delayed call runs.
        keepWaitingOrder(env, "7011");
        operations.checkUnHandledOrder();
        operations.setWaitingForPresent(false);
        env.scheduler().advance(StoreOperations::kPresentDelayMs);
        QVERIFY(presenter.presented.isEmpty());
    }

    void damagedStoreIsReplacedAndKeepsWorking()
    {
        TestEnvironment env;
        signIn(env);
        QFile file(CnHelper::getCoreDataFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        StoreOperations operations;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unresolved error"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("moved to"));
        auto row = operations.addNewHistroyItemPassengerId("7013", kUid);
        QVERIFY(row);
        QVERIFY(!operations.managedObjectContext()->movedAsidePath().isEmpty());
        QVERIFY(operations.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
            { .content = "在吗",
                .side = 1,
                .type = 1,
                .additionalInfo = 0,
                .upTime = 1,
                .item = row,
                .isReceive = true }));
        QCOMPARE(operations.histroyItemForOrderId("7013"), row);
        QCOMPARE(row->unreadMessageCount(operations.managedObjectContext()), qint64(1));
    }

    void unavailableStoreFailsCleanly()
    {
        TestEnvironment env;
        signIn(env);
        keepWaitingOrder(env, "7012");
        QVERIFY(QDir().mkpath(CnHelper::getCoreDataFilePath()));
        StoreOperations operations;
        QVERIFY(!operations.managedObjectContext()->isAvailable());
        QVERIFY(!operations.addNewHistroyItemPassengerId("7012", kUid));
        QVERIFY(!operations.histroyItemForOrderId("7012"));
        QVERIFY(operations.getUnfinishOrder(kUid).isEmpty());
        operations.updateHistroyItemUseridCommentEvaluateReamrkOrderState("7012", kUid, 1, "x", 4);
        QCOMPARE(operations.totalUnreadMsgCount(0), qint64(0));
        operations.checkUnHandledOrder();
        QVERIFY(!operations.waitingForPresent());
    }
};

QTEST_GUILESS_MAIN(TestStoreOperations)
#include "tst_storeoperations.moc"
