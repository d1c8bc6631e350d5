/*
 * Tests LocalStore, the SQLite-backed store of orders (HistroyList) and their chat messages
 * (ChatMessage), by saving, reopening and inspecting the file. The tests cover every attribute
 * kind and NULL, one shared object per row, unsaved changes seen by fetch, count and sum, saves
 * that roll back as a whole, deleting an order with its messages, the history list's filter and
 * order, and values bound as parameters. Further tests cover schema upgrades and the handling of
 * newer, damaged and unopenable files. Most tests create a TestEnvironment, open a store at
 * CnHelper::getCoreDataFilePath, build rows with makeOrder and makeMessage, save, then reopen the
 * store or read the file through RawDatabase. A message handler installed for the whole run counts
 * the store's "Unresolved error" reports, so a test can check that a failed open reports once.
 */
#include "app/store/StoreSchema.h"
#include "foundation/CnHelper.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

using namespace lantu;

namespace {

// Number of messages beginning "Unresolved error" so far. Tests read it before and after an open
// to count the reports that open made.
std::atomic<int> openErrorReports = 0;
// The handler in place before ours, restored in cleanupTestCase.
QtMessageHandler previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Counts only the store's open-failure reports, then passes every message to the previous
    // handler, so test output is unchanged.
    if (message.startsWith(QLatin1String("Unresolved error")))
        ++openErrorReports;
    previousHandler(type, context, message);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY here returns from this helper only; the calling test carries on, but the failure is
    // still recorded.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList filesBeside(const QString& path)
{
    const QFileInfo info(path);
    // Lists the files in the store's folder named after the store file plus ".corrupt-*", the
    // names under which a damaged file is moved aside.
    return QDir(info.absolutePath()).entryList({ info.fileName() + QStringLiteral(".corrupt-*") }, QDir::Files);
}

// A store file with enough rows that some of them lie far from the file's header.
QByteArray storeFileWithRows(const QString& path)
{
    {
        // The store is destroyed at the end of this block, so the file is complete before its
        // bytes are read.
        LocalStore store(path);
        auto order = makeOrder(store, "9", "1001", "d1");
        // 400 messages of 200 characters each make the file span many pages. The damage test needs
        // more than eight pages of 4096 bytes.
        for (int i = 0; i < 400; ++i) {
            auto message = makeMessage(store, order, 1, 1, false, i);
            message->setMsgcontent(QString(200, QLatin1Char('m')));
        }
        store.save();
    }
    return FileBytes::read(path);
}

} // namespace

class TestLocalStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installed once for the whole run; the previous handler is kept for chaining and for
    // restoring.
    void initTestCase() { previousHandler = qInstallMessageHandler(countingHandler); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void rowsSurviveCloseAndReopen()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            // The store is closed at the end of this block. The second store below sees only what
            // reached the file.
            LocalStore store(path);
            QVERIFY(store.isAvailable());
            QVERIFY(store.openError().isNull());
            // makeOrder's last argument becomes lastmodifydate, and its fraction of .25 must come
            // back exactly.
            auto order = makeOrder(store, "7001", "1001", "d9", 1700000123.25);
            order->setFrom(QStringLiteral("人民广场"));
            // An empty text is set on purpose, so after reopening it can be told apart from
            // drivername, which is never set.
            order->setTo(QStringLiteral(""));
            order->setStime(1700000400.5);
            order->setIsdated(true);
            order->setTips(15);
            order->setLat(31.2304);
            order->setDriverlevel(4.5);
            order->setComment(10);
            order->setEvaluateReamrk(QStringLiteral("很好"));
            auto message = makeMessage(store, order, 2, 2, true, 1700000200.75);
            message->setMsgcontent(QStringLiteral("/tmp/a.amr"));
            message->setAdditionalinfo(3.5);
            message->setState(3);
            message->setHasgps(true);
            message->setLat(31.5);
            message->setLon(121.25);
            // A null error means the save succeeded; afterwards nothing is pending and the new row
            // has a positive id.
            QVERIFY(store.save().isNull());
            QVERIFY(!store.hasChanges());
            QVERIFY(order->objectId() > 0);
        }
        LocalStore store(path);
        const auto orders = store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()));
        QCOMPARE(orders.size(), 1);
        const auto& order = orders.first();
        QCOMPARE(order->orderid(), QString("7001"));
        QCOMPARE(order->userid(), QString("1001"));
        QCOMPARE(order->driverid(), QString("d9"));
        QCOMPARE(order->from(), QString::fromUtf8("人民广场"));
        QVERIFY(!order->to().isNull() && order->to().isEmpty());
        QVERIFY(order->drivername().isNull()); // never set stays nothing, not an empty text
        QCOMPARE(order->lastmodifydate(), 1700000123.25);
        QCOMPARE(order->stime(), 1700000400.5);
        QCOMPARE(order->isdated(), true);
        QCOMPARE(order->tips(), qint64(15));
        QCOMPARE(order->lat(), 31.2304);
        QCOMPARE(order->driverlevel(), 4.5);
        // comment reads back as a QVariant holding qint64. Paytype was never set, so it reads as
        // an invalid QVariant.
        QCOMPARE(order->comment(), QVariant(qint64(10)));
        QVERIFY(!order->value(HistroyList::Paytype).isValid());
        QCOMPARE(order->evaluateReamrk(), QString::fromUtf8("很好"));

        const auto messages = order->messages(&store);
        QCOMPARE(messages.size(), 1);
        const auto& message = messages.first();
        // The message's order is the same shared object as the fetched order, so the comparison is
        // between pointers.
        QCOMPARE(message->histroyitem(), order);
        QCOMPARE(message->msgside(), qint64(2));
        QCOMPARE(message->msgtype(), qint64(2));
        QCOMPARE(message->msgcontent(), QString("/tmp/a.amr"));
        QCOMPARE(message->additionalinfo(), 3.5);
        QCOMPARE(message->state(), qint64(3));
        QCOMPARE(message->isread(), true);
        QCOMPARE(message->hasgps(), true);
        QCOMPARE(message->lon(), 121.25);
        QCOMPARE(message->sortdate(), 1700000200.75);

        // Checks the file directly: journal mode WAL, and user_version at the schema's current
        // version.
        RawDatabase raw(path);
        QCOMPARE(raw.scalar("PRAGMA journal_mode").toString(), QString("wal"));
        QCOMPARE(raw.scalar("PRAGMA user_version").toInt(), StoreSchema::kVersion);
    }

    // A row keeps its values in an array of its class, one for each attribute the entity describes.
    void rowClassesHoldEveryAttribute_data()
    {
        // Each row holds its values in an array of AttributeCount slots. If the description gains
        // an attribute, AttributeCount must grow with it or this comparison fails.
        QTest::addColumn<qsizetype>("described");
        QTest::addColumn<qsizetype>("held");
        QTest::newRow("order") << qsizetype(HistroyList::entityDescription().attributes.size())
                               << qsizetype(HistroyList::AttributeCount);
        QTest::newRow("message") << qsizetype(ChatMessage::entityDescription().attributes.size())
                                 << qsizetype(ChatMessage::AttributeCount);
    }

    void rowClassesHoldEveryAttribute()
    {
        QFETCH(qsizetype, described);
        QFETCH(qsizetype, held);
        QCOMPARE(described, held);
    }

    // Whatever a column holds reads back in its attribute's kind, and NULL as not set, in every kind.
    void columnsReadInTheirAttributesKind_data()
    {
        QTest::addColumn<int>("attribute");
        QTest::addColumn<QVariant>("stored"); // written behind the store's back; nothing is NULL
        QTest::addColumn<QVariant>("expected"); // nothing: the attribute reads as not set
        QTest::newRow("integer NULL") << int(ChatMessage::State) << QVariant() << QVariant();
        QTest::newRow("real NULL") << int(ChatMessage::Lat) << QVariant() << QVariant();
        QTest::newRow("text NULL") << int(ChatMessage::Msglocalpath) << QVariant() << QVariant();
        QTest::newRow("boolean NULL") << int(ChatMessage::Hasgps) << QVariant() << QVariant();
        // Zero and empty text are values, not NULL, and read as valid.
        QTest::newRow("integer 0") << int(ChatMessage::State) << QVariant(0) << QVariant(qint64(0));
        QTest::newRow("real 0") << int(ChatMessage::Lat) << QVariant(0.0) << QVariant(0.0);
        QTest::newRow("empty text") << int(ChatMessage::Msgcontent) << QVariant(QString("")) << QVariant(QString(""));
        // A boolean attribute reads any nonzero integer as true, for example 5.
        QTest::newRow("boolean 0") << int(ChatMessage::Isread) << QVariant(0) << QVariant(false);
        QTest::newRow("boolean 5") << int(ChatMessage::Hasgps) << QVariant(5) << QVariant(true);
        // Whatever type the column holds, the read converts it to the attribute's kind: 3 becomes
        // 3.0, 42 becomes "42", "7" becomes 7, and a non-numeric word in a real column becomes
        // 0.0.
        QTest::newRow("whole number in a real column") << int(ChatMessage::Lon) << QVariant(3) << QVariant(3.0);
        QTest::newRow("number in a text column") << int(ChatMessage::Msgcontent) << QVariant(42) << QVariant("42");
        QTest::newRow("digits in an integer column") << int(ChatMessage::State) << QVariant("7") << QVariant(qint64(7));
        QTest::newRow("word in a real column") << int(ChatMessage::Lon) << QVariant("east") << QVariant(0.0);
    }

    void columnsReadInTheirAttributesKind()
    {
        QFETCH(int, attribute);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            LocalStore store(path);
            // One saved message, so the UPDATE below changes exactly one row.
            makeMessage(store, makeOrder(store, "7", "1001", "d1"), 1, 1, true, 5);
            QVERIFY(store.save().isNull());
        }
        {
            RawDatabase raw(path);
            // The column name comes from the entity description, and the stored value is bound as
            // a parameter.
            const QString column = ChatMessage::entityDescription().attributes[attribute].name;
            QVERIFY(raw.exec(QStringLiteral("UPDATE \"ChatMessage\" SET \"%1\" = ?").arg(column), { stored }));
        }
        LocalStore store(path);
        const auto message = store.fetch<ChatMessage>(FetchRequest(ChatMessage::entityDescription())).value(0);
        QVERIFY(message);
        const QVariant value = message->value(attribute);
        // Not set shows as an invalid QVariant. When a value is set, its type, its value and its
        // non-null state must all match.
        QCOMPARE(value.isValid(), expected.isValid());
        if (!expected.isValid())
            return;
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
        QCOMPARE(value.isNull(), false);
    }

    void changesOfSavedRowsSurviveReopen()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            LocalStore store(path);
            auto first = makeOrder(store, "7011", "1001", "d1", 10);
            first->setDrivername(QStringLiteral("王师傅"));
            auto second = makeOrder(store, "7012", "1001", "d2", 20);
            auto message = makeMessage(store, first, 1, 1, false, 5);
            QVERIFY(store.save().isNull());
            // Second round on rows that are already saved: a new number, a text cleared to null, a
            // value cleared to not set, and the message moved to the other order.
            first->setTips(8);
            first->setDriverid(QString());
            first->setComment(QVariant());
            message->setHistroyitem(second);
            message->setIsread(true);
            QVERIFY(store.save().isNull());
        }
        LocalStore store(path);
        // Sorted by lastmodifydate, so 7011 (10) comes before 7012 (20).
        const auto rows = store.fetch<HistroyList>(
            FetchRequest(HistroyList::entityDescription()).sortBy(HistroyList::Lastmodifydate));
        QCOMPARE(orderIds(rows), (QStringList { "7011", "7012" }));
        QCOMPARE(rows[0]->tips(), qint64(8));
        // The cleared driver id reads back as null, not as empty text.
        QVERIFY(rows[0]->driverid().isNull());
        // drivername and lastmodifydate were untouched in the second save and keep their first
        // values.
        QCOMPARE(rows[0]->drivername(), QString::fromUtf8("王师傅"));
        QCOMPARE(rows[0]->lastmodifydate(), 10.0);
        // The message left the first order's list and is now the second order's only message.
        QVERIFY(rows[0]->messages(&store).isEmpty());
        const auto moved = rows[1]->messages(&store);
        QCOMPARE(moved.size(), 1);
        QVERIFY(moved.first()->isread());
        QCOMPARE(moved.first()->sortdate(), 5.0);
    }

    void oneObjectPerRow()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        auto created = makeOrder(store, "7002", "1001");
        QVERIFY(store.save().isNull());
        // Ecp, order state and driver country code are kept only in memory; they are not expected
        // to come back once the row is let go.
        created->setEcp(1);
        created->setOrderState(3);
        created->setDriverCountryCode("852");
        const FetchRequest byOrder = FetchRequest(HistroyList::entityDescription()).equal(HistroyList::Orderid, "7002");
        const FetchRequest unfinished = FetchRequest(HistroyList::entityDescription()).isNull(HistroyList::Driverid);

        // Two screens holding the order hold one object: a change through one is what the other sees.
        auto first = store.fetch<HistroyList>(byOrder).value(0);
        // Both requests match the same saved row, one by order id and one by its null driver id.
        auto second = store.fetch<HistroyList>(unfinished).value(0);
        QCOMPARE(first, created);
        QCOMPARE(second, created);
        first->setTips(20);
        QCOMPARE(second->tips(), qint64(20));
        // The memory-only order state is visible through either holder, since both hold the same
        // object.
        QCOMPARE(second->orderState(), QVariant(3));
        QVERIFY(store.save().isNull());

        // Values kept only in memory last as long as somebody holds the row.
        created.reset();
        first.reset();
        second.reset();
        const auto fresh = store.fetch<HistroyList>(byOrder).value(0);
        QVERIFY(fresh);
        QCOMPARE(fresh->tips(), qint64(20));
        // The saved tips come back, while the memory-only values read as not set or empty.
        QVERIFY(!fresh->ecp().isValid());
        QVERIFY(!fresh->orderState().isValid());
        QVERIFY(fresh->driverCountryCode().isEmpty());
    }

    // A screen may hold a row after the store is gone: the row lets go of the store, whatever its state.
    void rowsOutliveTheirStore_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("saved") << "saved";
        QTest::newRow("changed") << "changed";
        QTest::newRow("new") << "new";
        QTest::newRow("deleted") << "deleted";
    }

    void rowsOutliveTheirStore()
    {
        QFETCH(QString, state);
        TestEnvironment env;
        // Declared outside the store's block so they outlive the store.
        std::shared_ptr<HistroyList> order;
        std::shared_ptr<ChatMessage> message;
        {
            LocalStore store(CnHelper::getCoreDataFilePath());
            makeMessage(store, makeOrder(store, "7", "1001", "d1"), 1, 1, false, 5);
            QVERIFY(store.save().isNull());
            message = store.fetch<ChatMessage>(FetchRequest(ChatMessage::entityDescription())).value(0);
            QVERIFY(message);
            order = message->histroyitem();
            // Puts the held row into the state the row names before the store goes away.
            if (state == "changed")
                message->setIsread(true);
            else if (state == "new")
                message = makeMessage(store, order, 2, 1, true, 6);
            else if (state == "deleted")
                store.deleteObject(order);
            // While the store lives, the row points back to it.
            QCOMPARE(message->store(), &store);
        }
        // Destroying the store clears each row's back pointer.
        QCOMPARE(message->store(), nullptr);
        QCOMPARE(order->store(), nullptr);
        // A deleted row takes no more changes; the others take them in memory.
        message->setLat(31.5);
        QCOMPARE(message->lat(), state == "deleted" ? 0.0 : 31.5);
        // The link from the message to its order survives the store.
        QCOMPARE(message->histroyitem(), order);
        // The last references are released after the store is gone.
        message.reset();
        order.reset();
    }

    void unsavedChangesAreSeenButNotKept()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            LocalStore store(path);
            auto waiting = makeOrder(store, "1", "1001");
            waiting->setUnread(2);
            auto accepted = makeOrder(store, "2", "1001", "d2");
            accepted->setUnread(5);
            QVERIFY(store.save().isNull());

            const FetchRequest unfinished
                = FetchRequest(HistroyList::entityDescription()).isNull(HistroyList::Driverid);
            // Three unsaved changes: a new order without a driver, a driver given to the waiting
            // order, and the accepted order deleted.
            auto added = makeOrder(store, "3", "1001");
            added->setUnread(1);
            waiting->setDriverid("d1");
            store.deleteObject(accepted);
            QVERIFY(store.hasChanges());
            // The fetch applies the pending changes: order 1 now has a driver and order 3 is new,
            // so only 3 has a null driver id.
            QCOMPARE(orderIds(store.fetch<HistroyList>(unfinished)), QStringList { "3" });
            // Order 2 is deleted, so 1 and 3 remain: 2 rows, with unread 2 + 1 = 3.
            QCOMPARE(store.count(FetchRequest(HistroyList::entityDescription())), qint64(2));
            QCOMPARE(store.sum(HistroyList::Unread, FetchRequest(HistroyList::entityDescription())), 3.0);
            QVERIFY(accepted->isDeleted());
        }
        // The first store closed without saving. The file still has orders 1 and 2, with unread 2
        // + 5 = 7.
        LocalStore store(path);
        QCOMPARE(orderIds(store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()))),
            (QStringList { "1", "2" }));
        QCOMPARE(store.sum(HistroyList::Unread, FetchRequest(HistroyList::entityDescription())), 7.0);
    }

    void failedSaveWritesNothingAndKeepsChanges()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        LocalStore store(path);
        auto order = makeOrder(store, "7003", "1001", "d1", 100);
        QVERIFY(store.save().isNull());
        // A trigger added outside the store aborts any insert of a message whose content is
        // 'refused'.
        RawDatabase raw(path);
        QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON \"ChatMessage\" WHEN NEW.\"msgcontent\" = 'refused' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        auto message = makeMessage(store, order, 1, 1, false, 200);
        message->setMsgcontent("refused");
        // The order changes as well, so the failed save has an update to undo along with the
        // insert.
        order->setLastmodifydate(200);
        order->setUnread(1);
        const Error error = store.save();
        QCOMPARE(error.domain, LocalStore::kErrorDomain);
        QCOMPARE(error.code, qint64(LocalStore::Failed));
        // The order's update went back with the refused message: the file holds neither.
        QCOMPARE(raw.scalar("SELECT \"unread\" FROM \"HistroyList\"").toInt(), 0);
        QCOMPARE(raw.scalar("SELECT COUNT(*) FROM \"ChatMessage\"").toInt(), 0);
        // The failed save leaves memory as it was: the message is still pending insert, the order
        // is still pending update, and the link between them stays.
        QVERIFY(message->isInserted());
        QVERIFY(order->isUpdated());
        QCOMPARE(order->messages(&store), QList<std::shared_ptr<ChatMessage>> { message });

        // With the content changed, the same pending changes save, and the message's histroyitem
        // column holds the order's id.
        message->setMsgcontent("accepted");
        QVERIFY(store.save().isNull());
        QCOMPARE(raw.scalar("SELECT \"unread\" FROM \"HistroyList\"").toInt(), 1);
        QCOMPARE(raw.scalar("SELECT \"histroyitem\" FROM \"ChatMessage\"").toLongLong(), order->objectId());
    }

    void deletingAnOrderDeletesItsMessages()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        LocalStore store(path);
        auto order = makeOrder(store, "7004", "1001", "d1");
        auto other = makeOrder(store, "7005", "1001", "d1");
        // Three saved messages, two of them in order 7004, plus one unsaved message added below.
        auto held = makeMessage(store, order, 1, 1, false, 1);
        makeMessage(store, order, 2, 1, true, 2);
        makeMessage(store, other, 2, 1, true, 3);
        QVERIFY(store.save().isNull());
        // This unsaved message of the same order is deleted along with it.
        auto unsaved = makeMessage(store, order, 1, 1, false, 4);

        store.deleteObject(order);
        QVERIFY(held->isDeleted());
        QVERIFY(unsaved->isDeleted());
        // The count already reflects the delete before saving: only the other order's message
        // remains.
        QCOMPARE(store.count(FetchRequest(ChatMessage::entityDescription())), qint64(1));
        QVERIFY(store.save().isNull());
        QVERIFY(order->isDeleted());
        QCOMPARE(order->store(), nullptr);
        QCOMPARE(held->store(), nullptr);
        // The deleted row keeps its values for whoever still holds it, but takes no more changes.
        QCOMPARE(order->orderid(), QString("7004"));
        order->setTips(5);
        QCOMPARE(order->tips(), qint64(0));
        // The ignored change leaves nothing pending.
        QVERIFY(!store.hasChanges());

        RawDatabase raw(path);
        // Only the other order and its one message remain in the file.
        QCOMPARE(raw.scalar("SELECT COUNT(*) FROM \"HistroyList\"").toInt(), 1);
        QCOMPARE(raw.scalar("SELECT COUNT(*) FROM \"ChatMessage\"").toInt(), 1);
    }

    void readMarksAndSystemMessages()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        auto order = makeOrder(store, "7006", "1001", "d1");
        auto onlyVoice = makeOrder(store, "7007", "1001", "d1");
        // Arguments after the order are side, type, read and sort date. Two side-0 messages, one
        // of them read, and three of side 1, one of which is type 2.
        makeMessage(store, order, 0, 0, false, 1);
        makeMessage(store, order, 1, 1, false, 2);
        auto voice = makeMessage(store, order, 1, 2, false, 3);
        makeMessage(store, order, 1, 3, false, 4);
        makeMessage(store, order, 0, 0, true, 5);
        makeMessage(store, onlyVoice, 1, 2, false, 1);
        QVERIFY(store.save().isNull());
        // Four of the five are unread.
        QCOMPARE(order->unreadMessageCount(&store), qint64(4));

        // setReadExceptAudio marks all but the type-2 message as read, and it saves by itself,
        // since no change is left pending.
        order->setReadExceptAudio(&store);
        QVERIFY(!store.hasChanges());
        QCOMPARE(order->unreadMessageCount(&store), qint64(1));
        QVERIFY(!voice->isread());
        onlyVoice->setReadExceptAudio(&store);
        // An order whose only message is type 2 keeps its one unread message.
        QCOMPARE(onlyVoice->unreadMessageCount(&store), qint64(1));

        // removeAllSystemMsg drops both side-0 messages and also saves at once, leaving three of
        // side 1.
        order->removeAllSystemMsg(&store);
        QVERIFY(!store.hasChanges());
        QList<qint64> sides;
        for (const auto& message : order->messages(&store))
            sides.append(message->msgside());
        QCOMPARE(sides, (QList<qint64> { 1, 1, 1 }));
    }

    void historyListOrderAndFilter()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        // The assistant row's date is raised by kAssistantTimeBoost. historyRequest("1001") leaves
        // it out, along with the driverless immediate order c and user 2002's order d.
        makeOrder(store, HistroyList::kAssistantOrderId, "1001", "100000", 300 + HistroyList::kAssistantTimeBoost);
        makeOrder(store, "a", "1001", "d1", 200);
        makeOrder(store, "b", "1001", "d2", 500);
        makeOrder(store, "c", "1001", QString(), 900);
        makeOrder(store, "d", "2002", "d3", 800);
        makeOrder(store, "e", "1001", "d4", 200);
        // Newest first: b at 500, then a and e, which share 200 and come out in that order.
        QCOMPARE(
            orderIds(store.fetch<HistroyList>(HistroyList::historyRequest("1001"))), (QStringList { "b", "a", "e" }));
        // The same list before and after saving, so the in-memory and SQL filters agree.
        QVERIFY(store.save().isNull());
        QCOMPARE(
            orderIds(store.fetch<HistroyList>(HistroyList::historyRequest("1001"))), (QStringList { "b", "a", "e" }));
        // The assistant conversation sorts before any order by its activity.
        const auto all = store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription())
                                                      .equal(HistroyList::Userid, "1001")
                                                      .sortBy(HistroyList::Lastmodifydate, false));
        QCOMPARE(all.first()->orderid(), HistroyList::kAssistantOrderId);
    }

    // A booking waiting for its driver is listed (it can be cancelled only there); an immediate order
    // without a driver is not. Saved rows (SQL) and unsaved ones (in memory) agree.
    void historyListKeepsBookingsWithoutDriver()
    {
        TestEnvironment env;
        LocalStore store(CnHelper::getCoreDataFilePath());
        makeOrder(store, "accepted", "1001", "d1", 100);
        makeOrder(store, "booked", "1001", QString(), 300)->setIsdated(true);
        makeOrder(store, "bookedTaken", "1001", "d2", 200)->setIsdated(true);
        makeOrder(store, "immediate", "1001", QString(), 400)->setIsdated(false);
        makeOrder(store, "other", "2002", QString(), 500)->setIsdated(true);
        makeOrder(store, HistroyList::kAssistantOrderId, "1001", "100000", 600)->setIsdated(true);
        // The expected order is by date, newest first: 300, 200, 100. The assistant, the immediate
        // order and user 2002's booking are left out.
        const QStringList expected { "booked", "bookedTaken", "accepted" };
        QCOMPARE(orderIds(store.fetch<HistroyList>(HistroyList::historyRequest("1001"))), expected);
        QVERIFY(store.save().isNull());
        QCOMPARE(orderIds(store.fetch<HistroyList>(HistroyList::historyRequest("1001"))), expected);
        // count with the same request agrees with the fetch.
        QCOMPARE(store.count(HistroyList::historyRequest("1001")), 3);
        // An empty anyOf matches no row.
        QCOMPARE(store.count(FetchRequest(HistroyList::entityDescription()).anyOf({})), 0);
    }

    void valuesNeverBecomeSql_data()
    {
        QTest::addColumn<QString>("orderId");
        // Each id would change a query if it were pasted into SQL text. Here it must round-trip
        // and match only its own row.
        QTest::newRow("quote") << "7' OR '1'='1";
        QTest::newRow("double quote") << "\"orderid\"";
        QTest::newRow("statement") << "1\"; DROP TABLE \"HistroyList\"; --";
        QTest::newRow("wildcard") << "%";
        QTest::newRow("text") << QString::fromUtf8("订单'尾");
    }

    void valuesNeverBecomeSql()
    {
        QFETCH(QString, orderId);
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            LocalStore store(path);
            makeOrder(store, "7", "1001");
            makeOrder(store, orderId, "1001");
            QVERIFY(store.save().isNull());
        }
        LocalStore store(path);
        const auto found = store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription())
                                                        .equal(HistroyList::Orderid, orderId)
                                                        .equal(HistroyList::Userid, "1001"));
        QCOMPARE(orderIds(found), QStringList { orderId });
        // Both rows still exist, so no statement in an id ran.
        QCOMPARE(store.count(FetchRequest(HistroyList::entityDescription())), qint64(2));
    }

    void olderSchemaIsUpgradedWithItsRows()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            RawDatabase raw(path);
            QSqlDatabase db = raw.db();
            Error error;
            // Builds the version-1 schema directly on the file, without a store.
            QVERIFY(StoreSchema::migrate(db, &error, 1));
            // The order is given id 5 explicitly so that the message's histroyitem column can
            // point at it.
            QVERIFY(raw.exec("INSERT INTO \"HistroyList\" (\"id\", \"orderid\", \"userid\", \"driverid\", \"unread\") "
                             "VALUES (5, '7008', '1001', 'd1', 2)"));
            QVERIFY(raw.exec("INSERT INTO \"ChatMessage\" (\"msgside\", \"msgtype\", \"msgcontent\", \"isread\", "
                             "\"sortdate\", \"histroyitem\") "
                             "VALUES (1, 1, 'hello', 0, 10.5, 5)"));
        }
        {
            LocalStore store(path);
            QVERIFY(store.isAvailable());
            const auto order = store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription())).value(0);
            QVERIFY(order);
            QCOMPARE(order->orderid(), QString("7008"));
            QCOMPARE(order->unread(), qint64(2));
            const auto messages = order->messages(&store);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first()->msgcontent(), QString("hello"));
            // The message was inserted with isread 0, so it counts as unread after the upgrade.
            QCOMPARE(order->unreadMessageCount(&store), qint64(1));
        }
        RawDatabase raw(path);
        QCOMPARE(raw.scalar("PRAGMA user_version").toInt(), StoreSchema::kVersion);
        // Four indexes of the store's own exist after the upgrade; names starting with sqlite_ are
        // SQLite's own and are left out.
        QCOMPARE(
            raw.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'").toInt(),
            4);
        // The conversation is read through its index, not by scanning every message.
        QSqlQuery plan(raw.db());
        QVERIFY(plan.exec(
            "EXPLAIN QUERY PLAN SELECT * FROM \"ChatMessage\" WHERE \"histroyitem\" = 5 ORDER BY \"sortdate\""));
        QStringList steps;
        while (plan.next())
            steps.append(plan.value(3).toString());
        QVERIFY2(steps.join(' ').contains("ChatMessage_order_sortdate"), qPrintable(steps.join(" | ")));
    }

    void failedUpgradeStepLeavesTheFileAtItsVersion()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            RawDatabase raw(path);
            QSqlDatabase db = raw.db();
            Error error;
            QVERIFY(StoreSchema::migrate(db, &error, 1));
            QVERIFY(raw.exec("INSERT INTO \"HistroyList\" (\"orderid\", \"userid\") VALUES ('7009', '1001')"));
            // Takes a name the upgrade wants for an index, after it has made two others.
            QVERIFY(raw.exec("CREATE TABLE \"ChatMessage_order_sortdate\" (x)"));
        }
        const int reportsBefore = openErrorReports;
        {
            LocalStore store(path);
            // The clash makes the open fail as Unavailable. The file is not treated as damaged, so
            // nothing is moved aside.
            QVERIFY(!store.isAvailable());
            QCOMPARE(store.openError().code, qint64(LocalStore::Unavailable));
            QVERIFY(store.movedAsidePath().isEmpty());
        }
        // The failed open is reported exactly once.
        QCOMPARE(openErrorReports - reportsBefore, 1);
        RawDatabase raw(path);
        // The upgrade rolled back as a whole: still version 1, none of the indexes made before the
        // clash, and the row is kept.
        QCOMPARE(raw.scalar("PRAGMA user_version").toInt(), 1);
        QCOMPARE(
            raw.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'").toInt(),
            0);
        QCOMPARE(raw.scalar("SELECT \"orderid\" FROM \"HistroyList\"").toString(), QString("7009"));
        QVERIFY(filesBeside(path).isEmpty());
    }

    void newerSchemaIsLeftAlone()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        {
            RawDatabase raw(path);
            // A user_version above the store's own makes it refuse the file.
            QVERIFY(raw.exec("PRAGMA user_version = 99"));
        }
        const QByteArray before = FileBytes::read(path);
        {
            LocalStore store(path);
            QVERIFY(!store.isAvailable());
            QCOMPARE(store.openError().code, qint64(LocalStore::NewerSchema));
        }
        // The file is unchanged byte for byte, and no copy is made.
        QCOMPARE(FileBytes::read(path), before);
        QVERIFY(filesBeside(path).isEmpty());
    }

    void damagedFileIsMovedAside_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("not a database") << 0;
        QTest::newRow("damaged pages") << 1;
    }

    void damagedFileIsMovedAside()
    {
        QFETCH(int, damage);
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        QByteArray bytes;
        if (damage == 0) {
            // A sentence repeated 200 times, with no database header at all.
            bytes = QByteArray("these are not the bytes of a database ").repeated(200);
        } else {
            bytes = storeFileWithRows(path);
            QVERIFY(bytes.size() > 8 * 4096);
            // Overwrites bytes 16384 to 28671 (pages 4 to 6) with one filler byte. The first page,
            // with the header, is left intact.
            for (int i = 4 * 4096; i < 7 * 4096; ++i)
                bytes[i] = char(0xA5);
        }
        writeFile(path, bytes);

        const int reportsBefore = openErrorReports;
        {
            LocalStore store(path);
            // The store is available even though openError reports Corrupt. The damaged file is
            // moved aside, its bytes unchanged, and an empty store takes its place.
            QVERIFY(store.isAvailable());
            QCOMPARE(store.openError().code, qint64(LocalStore::Corrupt));
            QCOMPARE(filesBeside(path).size(), 1);
            QCOMPARE(QFileInfo(store.movedAsidePath()).fileName(), filesBeside(path).first());
            QCOMPARE(FileBytes::read(store.movedAsidePath()), bytes);
            QCOMPARE(store.count(FetchRequest(HistroyList::entityDescription())), qint64(0));
            makeOrder(store, "7010", "1001");
            QVERIFY(store.save().isNull());
        }
        // Moving the damaged file aside is reported exactly once.
        QCOMPARE(openErrorReports - reportsBefore, 1);
        LocalStore store(path);
        // The replacement file opens without error and holds the order saved after the move.
        QVERIFY(store.openError().isNull());
        QCOMPARE(
            orderIds(store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()))), QStringList { "7010" });
    }

    void unopenableStoreFailsCleanly()
    {
        TestEnvironment env;
        const QString path = CnHelper::getCoreDataFilePath();
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        const int reportsBefore = openErrorReports;
        LocalStore store(path);
        QVERIFY(!store.isAvailable());
        QCOMPARE(store.openError().code, qint64(LocalStore::Unavailable));
        // Every call on an unavailable store fails without touching a file: no new object, an
        // empty fetch with Unavailable, zero count and sum, Unavailable from save, and no object
        // for an id.
        QVERIFY(!store.insertNewObject<HistroyList>());
        Error error;
        QVERIFY(store.fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()), &error).isEmpty());
        QCOMPARE(error.code, qint64(LocalStore::Unavailable));
        QCOMPARE(store.count(FetchRequest(HistroyList::entityDescription())), qint64(0));
        QCOMPARE(store.sum(HistroyList::Unread, FetchRequest(HistroyList::entityDescription())), 0.0);
        QCOMPARE(store.save().code, qint64(LocalStore::Unavailable));
        QVERIFY(!store.objectWithId(HistroyList::entityDescription(), 1));
        // The failed open is reported once.
        QCOMPARE(openErrorReports - reportsBefore, 1);
        // The folder is left where it was, and nothing is moved aside.
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(filesBeside(path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_localstore.moc"
