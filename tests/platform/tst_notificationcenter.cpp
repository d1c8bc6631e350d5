/*
 * Checks a NotificationCenter in three cases. Observers of one name are called in the order they
 * were added and get the posted user info. An observer destroyed by an earlier callback in the
 * same post is skipped and no longer counted. Removal can target one name or every name of an
 * observer. Each case builds its own center and observers on the stack.
 */
#include "platform/NotificationCenter.h"

#include <QTest>

#include <memory>

using namespace lantu;

class TestNotificationCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversInRegistrationOrderWithUserInfo()
    {
        NotificationCenter center;
        QObject a;
        QObject b;
        QStringList seen;
        // The user info posted with key "oid" and value "9" makes this observer add "a9".
        center.addObserver(&a, "CnOrderHang", [&](const Notification& n) { seen << "a" + n.userInfo.value("oid").toString(); });
        center.addObserver(&b, "CnOrderHang", [&](const Notification&) { seen << "b"; });
        center.addObserver(&b, "Other", [&](const Notification&) { seen << "other"; });
        center.postNotificationName("CnOrderHang", nullptr, { { "oid", "9" } });
        // "other" is absent because only observers of the posted name run.
        QCOMPARE(seen, (QStringList { "a9", "b" }));
    }

    void observerRemovedDuringDeliveryIsNotCalled()
    {
        NotificationCenter center;
        QObject first;
        auto second = std::make_unique<QObject>();
        int secondCalls = 0;
        // Resetting the pointer destroys the second observer while delivery is still under way.
        center.addObserver(&first, "X", [&](const Notification&) { second.reset(); });
        center.addObserver(second.get(), "X", [&](const Notification&) { ++secondCalls; });
        center.postNotificationName("X");
        QCOMPARE(secondCalls, 0);
        QCOMPARE(center.observerCount("X"), 1);
    }

    void removeObserverByName()
    {
        NotificationCenter center;
        QObject observer;
        int calls = 0;
        center.addObserver(&observer, "X", [&](const Notification&) { ++calls; });
        center.addObserver(&observer, "Y", [&](const Notification&) { ++calls; });
        center.removeObserver(&observer, "X");
        center.postNotificationName("X");
        center.postNotificationName("Y");
        QCOMPARE(calls, 1);
        // With no name given, every remaining registration of the observer goes, so the second
        // post of "Y" adds nothing.
        center.removeObserver(&observer);
        center.postNotificationName("Y");
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
