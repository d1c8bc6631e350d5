#include "app/store/FetchedResultsController.h"
#include "foundation/CnHelper.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace lantu;

namespace {

// Applies every report to a plain list of order ids, as a list on screen would, and records them.
struct ListFollower
{
    QStringList ids;
    QStringList reports;

    void follow(FetchedResultsController& controller)
    {
        for (qsizetype i = 0; i < controller.count(); ++i)
            ids.append(controller.objectAt<HistroyList>(i)->orderid());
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
                    ids.move(index, newIndex);
                    reports.append(QStringLiteral("move %1 from %2 to %3").arg(id).arg(index).arg(newIndex));
                    break;
                case FetchedResultsController::Change::Update:
                    reports.append(QStringLiteral("update %1 at %2").arg(id).arg(index));
                    break;
                }
            });
    }
};

} // namespace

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
        auto waiting = makeOrder(store, "w", "1001", QString(), 300);
        QVERIFY(store.save().isNull());

        FetchedResultsController controller(&store, HistroyList::historyRequest("1001"));
        QVERIFY(controller.performFetch().isNull());
        ListFollower list;
        list.follow(controller);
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
        QCOMPARE(
            list.reports, (QStringList { "move a from 1 to 0", "update b at 1", "insert w at 1", "insert c at 3" }));
        QCOMPARE(list.ids, (QStringList { "a", "w", "b", "c" }));

        list.reports.clear();
        store.deleteObject(b);
        a->setDriverid(QString()); // no longer accepted: leaves the list
        QVERIFY(store.save().isNull());
        QCOMPARE(list.reports, (QStringList { "delete b at 2", "delete a at 0" }));
        QCOMPARE(list.ids, (QStringList { "w", "c" }));
        QCOMPARE(batches, 2);

        // A save that touches nothing in the list reports nothing.
        makeOrder(store, "y", "2002", "d6", 10);
        QVERIFY(store.save().isNull());
        QCOMPARE(batches, 2);
        QCOMPARE(controller.count(), 2);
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
        makeMessage(store, makeOrder(store, "b", "1001", "d2"), 1, 1, false, 30);
        QVERIFY(store.save().isNull());
        QCOMPARE(inserted, QList<qsizetype> { 1 });
        QCOMPARE(controller.objectAt<ChatMessage>(1)->sortdate(), 20.0);
    }
};

QTEST_GUILESS_MAIN(TestFetchedResults)
#include "tst_fetchedresults.moc"
