/*
 * Tests that FetchedResultsController keeps a filtered, sorted list of store objects in step with
 * saves to the LocalStore, and reads its rows in batches of ten. Each test fills a store, saves,
 * runs performFetch, then edits, saves again and checks the didChangeObject reports. ListFollower
 * replays those reports on a plain id list, so a report with a wrong index shows up as a list that
 * differs from savedHistory, the store's own answer to the same request. The batched tests ask for
 * rows by index in varying order and check both the ids and that the objects are the ones the
 * store hands out.
 */
#include "app/store/FetchedResultsController.h"
#include "foundation/CnHelper.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace lantu;

namespace {

// Applies every report to a plain list of order ids, as a list on screen would, and records them.
struct ListFollower
{
    // ids mirrors the controller's rows, and reports keeps each change as text in the order the
    // signal delivers it.
    QStringList ids;
    QStringList reports;

    // Copies the current rows before connecting, so later reports apply to a list that matches the
    // controller at that moment.
    void follow(FetchedResultsController& controller)
    {
        for (qsizetype i = 0; i < controller.count(); ++i)
            ids.append(controller.objectAt<HistroyList>(i)->orderid());
        track(controller);
    }

    // Follows the reports only, starting from ids known otherwise, so no row of the controller is read.
    void track(FetchedResultsController& controller)
    {
        // The controller is the context object, so the connection ends with it. Each index refers
        // to the list as left by the earlier reports of the same save, which is why the reports
        // can be applied one after another.
        QObject::connect(&controller, &FetchedResultsController::didChangeObject, &controller,
            [this](const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change, qsizetype index,
                qsizetype newIndex) {
                const QString id = std::static_pointer_cast<HistroyList>(object)->orderid();
                switch (change) {
                case FetchedResultsController::Change::Insert:
                    ids.insert(index, id);
                    reports.append(QStringLiteral("insert %1 at %2").arg(id).arg(index));
                    break;
                case FetchedResultsController::Change::Delete:
                    ids.removeAt(index);
                    reports.append(QStringLiteral("delete %1 at %2").arg(id).arg(index));
                    break;
                case FetchedResultsController::Change::Move:
                    // QList::move takes the item out at index and places it so it ends at
                    // newIndex; for example, [b, a] with a move from 1 to 0 gives [a, b].
                    ids.move(index, newIndex);
                    reports.append(QStringLiteral("move %1 from %2 to %3").arg(id).arg(index).arg(newIndex));
                    break;
                case FetchedResultsController::Change::Update:
                    // An update changes no position, so ids stays as it is.
                    reports.append(QStringLiteral("update %1 at %2").arg(id).arg(index));
                    break;
                }
            });
    }
};

// 25 rows fill two batches of ten and a last batch of five, rows 20 to 24.
constexpr int kOrders = 25;

QString orderName(int row)
{
    // Pads to two digits, so row 7 gives "o07".
    return QStringLiteral("o%1").arg(row, 2, 10, QLatin1Char('0'));
}

// Orders o00 to o24 of passenger 1001, saved and let go, o00 the latest: rows 0 to 24 of the history.
void makeSavedOrders(LocalStore& store)
{
    for (int row = 0; row < kOrders; ++row)
        makeOrder(store, orderName(row), "1001", "d", 1000 - row * 10);
    QVERIFY(store.save().isNull());
}

QStringList savedHistory(LocalStore& store)
{
    // This is the reference that every controller list is compared to.
    return orderIds(store.fetch<HistroyList>(HistroyList::historyRequest("1001")));
}

QStringList controllerIds(const FetchedResultsController& controller)
{
    QStringList ids;
    for (const std::shared_ptr<StoreObject>& object : controller.fetchedObjects())
        ids.append(std::static_pointer_cast<HistroyList>(object)->orderid());
    return ids;
}

std::shared_ptr<HistroyList> orderNamed(LocalStore& store, const QString& orderId)
{
    // value(0) gives a null pointer when no order has that id.
    return store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()).equal(HistroyList::Orderid, orderId))
        .value(0);
}

// Touch changes tips, which leaves the row in place. Raise gives the row a value above all others.
// Drop clears the driver, so the row no longer matches. Remove deletes the row. Add and AddOnTop
// make a new order named "n".
enum class Edit { Touch, Raise, Drop, Remove, Add, AddOnTop };

} // namespace

// QTest::addColumn and QFETCH need Edit registered as a meta-type to use it as a data column.
Q_DECLARE_METATYPE(Edit)

class TestFetchedResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void historyListFollowsSaves()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        auto a = makeOrder(store, "a", "1001", "d1", 100);
        auto b = makeOrder(store, "b", "1001", "d2", 200);
        // An empty driver id keeps w out of the history until it gets one.
        auto waiting = makeOrder(store, "w", "1001", QString(), 300);
        QVERIFY(store.save().isNull());

        FetchedResultsController controller(&store, HistroyList::historyRequest("1001"));
        QVERIFY(controller.performFetch().isNull());
        ListFollower list;
        list.follow(controller);
        // b comes first because 200 is above 100.
        QCOMPARE(list.ids, (QStringList { "b", "a" }));
        int batches = 0;
        connect(&controller, &FetchedResultsController::didChangeContent, this, [&] { ++batches; });

        a->setLastmodifydate(400); // a new message: to the top
        b->setTips(5); // in place
        waiting->setDriverid("d3"); // accepted: enters the list
        makeOrder(store, "c", "1001", "d4", 50);
        makeOrder(store, "x", "2002", "d5", 999); // another passenger's
        QVERIFY(store.save().isNull());
        QCOMPARE(batches, 1);
        // Applied in turn to [b, a]: the move gives [a, b], which puts b at 1. Then w goes in at
        // 1, giving [a, w, b], and c, with 50, goes last at 3. x belongs to passenger 2002 and is
        // never reported.
        QCOMPARE(
            list.reports, (QStringList { "move a from 1 to 0", "update b at 1", "insert w at 1", "insert c at 3" }));
        QCOMPARE(list.ids, (QStringList { "a", "w", "b", "c" }));

        list.reports.clear();
        store.deleteObject(b);
        a->setDriverid(QString()); // no longer accepted: leaves the list
        QVERIFY(store.save().isNull());
        // b is at 2 in [a, w, b, c]; after it is removed, a is still at 0.
        QCOMPARE(list.reports, (QStringList { "delete b at 2", "delete a at 0" }));
        QCOMPARE(list.ids, (QStringList { "w", "c" }));
        QCOMPARE(batches, 2);

        // A save that touches nothing in the list reports nothing.
        makeOrder(store, "y", "2002", "d6", 10);
        QVERIFY(store.save().isNull());
        // Saving y changes nothing in the list, so no didChangeContent arrives.
        QCOMPARE(batches, 2);
        QCOMPARE(controller.count(), 2);
    }

    void batchedRowsComeInOrderWhenAskedOutOfOrder_data()
    {
        QTest::addColumn<QList<int>>("asked");
        // Each row is checked against orderName, so reading a batch for a late row must not shift
        // earlier ones. "backwards" walks down across the boundaries at 20 and 10.
        QTest::newRow("backwards") << QList<int> { 24, 23, 22, 21, 20, 19, 11, 10, 9, 1, 0 };
        QTest::newRow("middle first") << QList<int> { 12, 3, 24, 0, 19, 10, 9 };
        QTest::newRow("last batch, then across a boundary") << QList<int> { 21, 24, 20, 5, 9, 10 };
    }

    void batchedRowsComeInOrderWhenAskedOutOfOrder()
    {
        QFETCH(QList<int>, asked);
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        makeSavedOrders(store);
        FetchedResultsController controller(&store, HistroyList::historyRequest("1001"));
        QVERIFY(controller.performFetch().isNull());
        QCOMPARE(controller.count(), kOrders);
        for (const int row : asked)
            QCOMPARE(controller.objectAt<HistroyList>(row)->orderid(), orderName(row));
        // Row 25 is past the end and gives a null object.
        QVERIFY(!controller.object(kOrders));
        QCOMPARE(controllerIds(controller), savedHistory(store));
    }

    // Rows are read from the store when first asked for, ten at a time, and are the store's own objects.
    void batchedRowsAreReadWithTheirBatch()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        makeSavedOrders(store);
        FetchedResultsController controller(&store, HistroyList::historyRequest("1001"));
        QVERIFY(controller.performFetch().isNull());
        const auto asked = controller.objectAt<HistroyList>(12); // reads rows 10 to 19
        RawDatabase raw(CnHelper::getCoreDataFilePath());
        // Changes every row's drivername in the file without going through the store, so only rows
        // read after this show the new value.
        QVERIFY(raw.exec(QStringLiteral("UPDATE \"HistroyList\" SET \"drivername\" = 'later'")));

        // This is the same pointer, because a row already read is not read again.
        QCOMPARE(controller.objectAt<HistroyList>(12), asked);
        // Rows 10 and 19 came with row 12's batch, before the update.
        QCOMPARE(controller.objectAt<HistroyList>(10)->drivername(), QString());
        QCOMPARE(controller.objectAt<HistroyList>(19)->drivername(), QString());
        // Rows 9 and 20 sit in the batches 0 to 9 and 20 to 24, which are first read now, after
        // the update.
        QCOMPARE(controller.objectAt<HistroyList>(9)->drivername(), QStringLiteral("later"));
        QCOMPARE(controller.objectAt<HistroyList>(20)->drivername(), QStringLiteral("later"));
        // The store's own fetch of o15 returns the very object the controller holds.
        QCOMPARE(controller.objectAt<HistroyList>(15), orderNamed(store, orderName(15)));
    }

    void batchedListFollowsSaves_data()
    {
        QTest::addColumn<QList<int>>("read");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("report");
        // read lists the rows asked for before the edit, which loads their batch; row is the order
        // edited, and report is the single report expected. With only row 0 read, row 17 in batch
        // 10 to 19 stays unread.
        QTest::newRow("unread row changes in place") << QList<int> { 0 } << Edit::Touch << 17 << "update o17 at 17";
        QTest::newRow("read row changes in place") << QList<int> { 3 } << Edit::Touch << 3 << "update o03 at 3";
        QTest::newRow("unread row moves to the top")
            << QList<int> { 0 } << Edit::Raise << 17 << "move o17 from 17 to 0";
        QTest::newRow("read row moves to the top") << QList<int> { 12 } << Edit::Raise << 14 << "move o14 from 14 to 0";
        QTest::newRow("unread row leaves the list") << QList<int> { 0 } << Edit::Drop << 12 << "delete o12 at 12";
        QTest::newRow("unread row deleted") << QList<int> { 0 } << Edit::Remove << 22 << "delete o22 at 22";
        QTest::newRow("read row deleted") << QList<int> { 2 } << Edit::Remove << 2 << "delete o02 at 2";
        // 845 falls between o15 (850) and o16 (840), so n takes row 16; reading row 15 first loads
        // the rows around that spot.
        QTest::newRow("insert among unread rows") << QList<int> { 0 } << Edit::Add << 16 << "insert n at 16";
        QTest::newRow("insert among read rows") << QList<int> { 15 } << Edit::Add << 16 << "insert n at 16";
        // 5000 is above every other value, so n goes to row 0 while no row has been read.
        QTest::newRow("insert on top, nothing read") << QList<int> {} << Edit::AddOnTop << 0 << "insert n at 0";
    }

    // Another part of the app changes a row through its own fetch; the list reports it and hands out the
    // same object, whether it had read the row or not.
    void batchedListFollowsSaves()
    {
        QFETCH(QList<int>, read);
        QFETCH(Edit, edit);
        QFETCH(int, row);
        QFETCH(QString, report);
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        makeSavedOrders(store);
        FetchedResultsController controller(&store, HistroyList::historyRequest("1001"));
        QVERIFY(controller.performFetch().isNull());
        ListFollower list;
        // The ids come from the store rather than from follow, which would read every row and
        // leave no batch unread.
        list.ids = savedHistory(store);
        list.track(controller);
        for (const int at : read)
            QVERIFY(controller.object(at));

        // other is set only for edits that keep the row in the list, so Drop and Remove skip the
        // identity check at the end.
        std::shared_ptr<HistroyList> other;
        switch (edit) {
        case Edit::Touch:
            other = orderNamed(store, orderName(row));
            other->setTips(5);
            break;
        case Edit::Raise:
            other = orderNamed(store, orderName(row));
            other->setLastmodifydate(2000);
            break;
        case Edit::Drop:
            orderNamed(store, orderName(row))->setDriverid(QString());
            break;
        case Edit::Remove:
            store.deleteObject(orderNamed(store, orderName(row)));
            break;
        case Edit::Add:
            other = makeOrder(store, "n", "1001", "d", 845); // between o15 and o16
            break;
        case Edit::AddOnTop:
            other = makeOrder(store, "n", "1001", "d", 5000);
            break;
        }
        QVERIFY(store.save().isNull());

        // Exactly one report is expected per save, whatever was read beforehand.
        QCOMPARE(list.reports, QStringList { report });
        QCOMPARE(controller.count(), list.ids.size());
        QCOMPARE(controllerIds(controller), list.ids);
        // Replaying the report on the old ids must give the store's new history.
        QCOMPARE(list.ids, savedHistory(store));
        if (other) {
            // The controller must hand out the object the store gave, even for a row it had not
            // read.
            const qsizetype at = controller.indexOf(other);
            QVERIFY(at >= 0);
            QCOMPARE(controller.objectAt<HistroyList>(at), other);
        }
    }

    void conversationFollowsNewMessages()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        auto order = makeOrder(store, "a", "1001", "d1", 100);
        makeMessage(store, order, 1, 1, false, 10);
        QVERIFY(store.save().isNull());
        FetchedResultsController controller(&store, ChatMessage::conversationRequest(order));
        QVERIFY(controller.performFetch().isNull());
        QList<qsizetype> inserted;
        connect(&controller, &FetchedResultsController::didChangeObject, this,
            [&](const std::shared_ptr<StoreObject>&, FetchedResultsController::Change change, qsizetype index,
                qsizetype) {
                if (change == FetchedResultsController::Change::Insert)
                    inserted.append(index);
            });
        makeMessage(store, order, 2, 1, true, 20);
        // This message belongs to another order, b, which this conversation must not report.
        makeMessage(store, makeOrder(store, "b", "1001", "d2"), 1, 1, false, 30);
        QVERIFY(store.save().isNull());
        // Only a's new message is inserted, at index 1: its 20 sorts after the earlier 10, so
        // messages come in ascending order of sortdate.
        QCOMPARE(inserted, QList<qsizetype> { 1 });
        QCOMPARE(controller.objectAt<ChatMessage>(1)->sortdate(), 20.0);
    }
};

// Builds a main that runs every private slot as a test without a GUI application; the moc include
// is needed because a Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestFetchedResults)
#include "tst_fetchedresults.moc"
