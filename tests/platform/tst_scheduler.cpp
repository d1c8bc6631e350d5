/*
 * Checks two schedulers behind one interface: ManualScheduler, whose clock the tests move with
 * advance and setNow, and TimerScheduler, which runs tasks on real timers from the event loop.
 * Each test schedules closures that write into locals captured by reference, moves time or waits,
 * then compares what ran. singleShot and repeating return a handle that cancel and isActive take,
 * and a task's owner lets cancelAll or the owner's destruction drop it.
 */
#include "platform/ManualScheduler.h"
#include "platform/TimerScheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace lantu;

class TestScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Due times are 50, 100 and 100: advance(99) passes only 50, and advance(1) reaches 100, where
    // both tasks run in the order they were scheduled, b before c.
    void sameDueTimeRunsInSchedulingOrder()
    {
        ManualScheduler scheduler;
        QStringList ran;
        scheduler.singleShot(100, nullptr, [&] { ran << "b"; });
        scheduler.singleShot(50, nullptr, [&] { ran << "a"; });
        scheduler.singleShot(100, nullptr, [&] { ran << "c"; });
        scheduler.advance(99);
        QCOMPARE(ran, QStringList { "a" });
        scheduler.advance(1);
        QCOMPARE(ran, (QStringList { "a", "b", "c" }));
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void nowInsideCallbackIsTheDueTime()
    {
        // The clock starts at 1000, so the task is due at 1250; now() inside it reads 1250
        // although one advance goes on to 11000.
        ManualScheduler scheduler(1000);
        qint64 seen = 0;
        scheduler.singleShot(250, nullptr, [&] { seen = scheduler.now(); });
        scheduler.advance(10000);
        QCOMPARE(seen, qint64(1250));
        QCOMPARE(scheduler.now(), qint64(11000));
    }

    // A system clock set back or forward moves now() but not the monotonic clock; advancing moves both.
    void monotonicClockIgnoresClockChanges()
    {
        // Going back from 1.7e12 to 1.6e12 leaves the monotonic clock where it was; advance(1500)
        // then moves now() to 1,600,000,001,500 and the monotonic clock by 1500.
        ManualScheduler clock(1'700'000'000'000);
        const qint64 start = clock.monotonicNow();
        clock.setNow(1'600'000'000'000);
        QCOMPARE(clock.monotonicNow(), start);
        clock.advance(1500);
        QCOMPARE(clock.now(), 1'600'000'001'500);
        QCOMPARE(clock.monotonicNow(), start + 1500);
        clock.setNow(1'800'000'000'000);
        QCOMPARE(clock.monotonicNow(), start + 1500);

        // The real clock must gain at least 20 ms within the 5 s that QTRY keeps turning the event
        // loop.
        TimerScheduler timers;
        const qint64 before = timers.monotonicNow();
        QTRY_VERIFY_WITH_TIMEOUT(timers.monotonicNow() >= before + 20, 5000);
    }

    void repeatingFiresOnEveryInterval()
    {
        ManualScheduler scheduler;
        int ticks = 0;
        // At a 10000 interval, 35000 passes the ticks at 10000, 20000 and 30000, three in all;
        // after cancel nothing more runs.
        const auto handle = scheduler.repeating(10000, nullptr, [&] { ++ticks; });
        scheduler.advance(35000);
        QCOMPARE(ticks, 3);
        scheduler.cancel(handle);
        scheduler.advance(100000);
        QCOMPARE(ticks, 3);
    }

    void cancelInsideCallback()
    {
        ManualScheduler scheduler;
        int first = 0;
        int second = 0;
        Scheduler::Handle other = 0;
        Scheduler::Handle self = 0;
        // Both tasks are due at 10 and the repeating one was scheduled first, so it cancels the
        // other before that one runs and then ends its own repetition; the handles are read by
        // reference, so they hold their values by the time it runs.
        self = scheduler.repeating(10, nullptr, [&] {
            ++first;
            scheduler.cancel(other);
            scheduler.cancel(self);
        });
        other = scheduler.singleShot(10, nullptr, [&] { ++second; });
        scheduler.advance(100);
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        QVERIFY(!scheduler.isActive(self));
    }

    void taskScheduledInsideCallbackRunsWhenDue()
    {
        ManualScheduler scheduler;
        QStringList ran;
        scheduler.singleShot(10, nullptr, [&] {
            ran << "outer";
            // A delay of 0 at time 10 is due at once, so the same advance(10) runs it.
            scheduler.singleShot(0, nullptr, [&] { ran << "inner"; });
        });
        scheduler.advance(10);
        QCOMPARE(ran, (QStringList { "outer", "inner" }));
    }

    void ownerEndsItsTasks()
    {
        ManualScheduler scheduler;
        int ran = 0;
        auto owner = std::make_unique<QObject>();
        QObject other;
        scheduler.singleShot(10, owner.get(), [&] { ++ran; });
        scheduler.repeating(10, &other, [&] { ++ran; });
        // One task goes by cancelAll for its owner, the other by its owner's destruction; neither
        // runs when the time comes.
        scheduler.cancelAll(&other);
        owner.reset();
        scheduler.advance(100);
        QCOMPARE(ran, 0);
    }

    void timerSchedulerRunsAndCancels()
    {
        TimerScheduler scheduler;
        QObject owner;
        int single = 0;
        int repeated = 0;
        scheduler.singleShot(1, &owner, [&] { ++single; });
        const auto cancelled = scheduler.singleShot(1, &owner, [&] { ++single; });
        // Cancelled before the event loop turns, so only the first single shot runs.
        scheduler.cancel(cancelled);
        Scheduler::Handle handle = 0;
        handle = scheduler.repeating(1, &owner, [&] {
            if (++repeated == 3)
                scheduler.cancel(handle);
        });
        QTRY_COMPARE_WITH_TIMEOUT(repeated, 3, 5000);
        QCOMPARE(single, 1);
        QVERIFY(!scheduler.isActive(handle));
        QVERIFY(!scheduler.isActive(cancelled));
    }

    void timerSchedulerDropsTasksOfDestroyedOwner()
    {
        TimerScheduler scheduler;
        int ran = 0;
        auto owner = std::make_unique<QObject>();
        const auto handle = scheduler.singleShot(1, owner.get(), [&] { ++ran; });
        // Destroying the owner makes the handle inactive at once; the 20 ms wait gives a 1 ms
        // timer time to fire if it were left.
        owner.reset();
        QVERIFY(!scheduler.isActive(handle));
        QTest::qWait(20);
        QCOMPARE(ran, 0);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
