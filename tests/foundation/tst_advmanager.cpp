/*
 * Tests AdvManager's ad counters against the local test service, using the environment's manual
 * scheduler as the clock, so displays last exact times and reports go out only when a test
 * advances it. AdvFixture signs a passenger in, fixes the clock at kBase and registers ad 10 +
 * slot in each slot; show() adds a display and taps, and nextReport() moves one report interval on
 * and waits in real time for the upload. Held replies let a test count, pause, cancel or restart
 * while a report is in flight, and restarting the environment makes a new AdvManager read the
 * counts stored in the preferences.
 */
#include "foundation/AdvManager.h"
#include "foundation/net/CnAPIRequest.h"
#include "platform/PropertyList.h"
#include "tests/support/LocalServiceFixture.h"

#include <QTest>

using namespace lantu;

namespace {

constexpr qint64 kSecond = 1000;
// Since kBase is a multiple of 1000 ms, an offset such as 100'900 lands 900 ms into a second, so
// the whole-second rows count from exact boundaries.
constexpr qint64 kBase = 1'700'000'000'000; // a whole second

QVariantMap ad(const QVariant& advid)
{
    return QVariantMap { { "advid", advid }, { "advurl", "http://127.0.0.1/ad" } };
}

ScriptedReply held(const ScriptedReply& reply)
{
    ScriptedReply holding = reply;
    // The service keeps the answer to this reply until releaseHeld, which leaves the report in
    // flight until then.
    holding.hold = true;
    return holding;
}

// One record of a report, keyed the way a test compares it.
struct Record
{
    qint64 advid;
    int slot;
    qint64 showcount;
    qint64 showtime;
    qint64 linkcount;

    bool operator==(const Record&) const = default;
};

QList<Record> records(const ReceivedRequest& request)
{
    QList<Record> list;
    // A request without advreply gives an empty list, and a field missing from an entry reads as
    // 0.
    for (const QVariant& item : request.params.value("advreply").toList()) {
        const QVariantMap map = item.toMap();
        list.append(
            Record { map.value("advid").toLongLong(), map.value("advslot").toInt(), map.value("showcount").toLongLong(),
                map.value("showtime").toLongLong(), map.value("linkcount").toLongLong() });
    }
    return list;
}

// A counter against the local test service, with one ad registered in every slot.
class AdvFixture
{
public:
    AdvFixture()
    {
        // The report test checks that this uid goes out as pid.
        service.signIn("u1", "tok", 1);
        clock().setNow(kBase);
        manager = std::make_unique<AdvManager>();
        // Slot 0 gets ad 10, slot 1 gets ad 11, slot 2 gets ad 12, and so on; item(slot) reads
        // these counters.
        for (int slot = 0; slot < AdvManager::kSlotCount; ++slot)
            manager->addNewAdvToManagerWithType({ ad(qint64(10 + slot)) }, slot);
    }

    ManualScheduler& clock() { return service.env().scheduler(); }

    // One display of the slot's ad lasting whole seconds, and taps on its link.
    void show(int slot, qint64 seconds, int taps = 0)
    {
        manager->advShowStartWithType(ad(qint64(10 + slot)), slot);
        clock().setNow(clock().now() + seconds * kSecond);
        // std::nullopt ends the slot's open display without naming its ad.
        manager->advShowStopWithType(std::nullopt, slot);
        for (int i = 0; i < taps; ++i)
            manager->advDidClickLinkWithType(ad(qint64(10 + slot)), slot);
    }

    QList<ReceivedRequest> reports() { return service.service().receivedCommand(ServiceCommand::UploadAdFeedback); }

    // Moves to the next report and waits until it has arrived and, unless it is held, been answered.
    bool nextReport(bool answered = true)
    {
        const qsizetype before = reports().size();
        clock().advance(AdvManager::kReportIntervalMs);
        // The clock is manual, but the upload travels over the local service, so its arrival is
        // awaited in real time for up to 5 seconds and must add exactly one report.
        if (!QTest::qWaitFor([&] { return reports().size() == before + 1; }, 5000))
            return false;
        // With answered false, only the arrival counts; this is for replies that are held.
        return !answered || QTest::qWaitFor([&] { return !manager->isReportInFlight(); }, 5000);
    }

    // An unregistered counter comes back as a default-built AdvItem instead of failing.
    AdvItem item(int slot) const { return manager->advItem(slot, quint32(10 + slot)).value_or(AdvItem {}); }

    LocalServiceFixture service;
    std::unique_ptr<AdvManager> manager;
};

} // namespace

class TestAdvManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayCountsWholeSeconds_data()
    {
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("stopMs");
        QTest::addColumn<quint32>("seconds");
        // Whole-second boundaries crossed are counted, not elapsed time cut down: 100.9 s to 103.8
        // s passes 101, 102 and 103 and gives 3, though only 2.9 s went by; 100.2 s to 100.9 s
        // crosses none.
        QTest::newRow("100.9 to 103.8") << qint64(100'900) << qint64(103'800) << quint32(3);
        QTest::newRow("within one whole second") << qint64(100'200) << qint64(100'900) << quint32(0);
        // 5'000'000'000 ms is beyond 32 bits, yet 5'000'000 seconds fits the quint32 field; a stop
        // before its start counts no time but still counts one display.
        QTest::newRow("long display") << qint64(0) << qint64(5'000'000'000) << quint32(5'000'000);
        QTest::newRow("clock set back") << qint64(100'900) << qint64(50'000) << quint32(0);
    }

    void displayCountsWholeSeconds()
    {
        QFETCH(qint64, startMs);
        QFETCH(qint64, stopMs);
        QFETCH(quint32, seconds);
        AdvFixture f;
        f.clock().setNow(kBase + startMs);
        f.manager->advShowStartWithType(ad(qint64(11)), AdvManager::AdvSlotRabOk);
        f.clock().setNow(kBase + stopMs);
        // AdvSlotRabOk is slot 1, which item(1) and ad 11 refer to.
        f.manager->advShowStopWithType(ad(qint64(11)), AdvManager::AdvSlotRabOk);
        QCOMPARE(f.item(1).showCount, 1u);
        QCOMPARE(f.item(1).showTime, seconds);
    }

    void startingAnotherAdEndsTheSlotsCurrentDisplayOnly()
    {
        AdvFixture f;
        f.manager->addNewAdvToManagerWithType({ ad(qint64(21)) }, AdvManager::AdvSlotRabOk);
        f.manager->advShowStartWithType(ad(qint64(10)), AdvManager::AdvSlotHomeTopBar);
        f.manager->advShowStartWithType(ad(qint64(12)), AdvManager::AdvSlotShareBar);
        f.manager->advShowStartWithType(ad(qint64(11)), AdvManager::AdvSlotRabOk);
        f.clock().setNow(kBase + 4 * kSecond);
        // Starting ad 21 in slot 1 ends ad 11's display there with 4 s; the displays in slots 0
        // and 2 keep running, and ad 21's own display is not counted until it ends.
        f.manager->advShowStartWithType(ad(qint64(21)), AdvManager::AdvSlotRabOk);

        QCOMPARE(f.item(1).showCount, 1u);
        QCOMPARE(f.item(1).showTime, 4u);
        QCOMPARE(f.manager->advItem(1, 21)->showCount, 0u);
        QCOMPARE(f.item(0).showCount, 0u);
        QCOMPARE(f.item(2).showCount, 0u);

        f.clock().setNow(kBase + 6 * kSecond);
        // At 6 s, stopping everything gives ad 21 its 2 s and the other two slots 6 s each.
        f.manager->stopAllAdvCounting();
        QCOMPARE(f.manager->advItem(1, 21)->showTime, 2u);
        QCOMPARE(f.item(0).showTime, 6u);
        QCOMPARE(f.item(2).showTime, 6u);
    }

    void countsOnlyWhatWasRegisteredInThatSlot()
    {
        AdvFixture f;
        // Ad 99 was never registered, and ad 10 belongs to slot 0, not the share bar, so neither
        // tap nor the display counts; the second stop finds no open display.
        f.manager->advDidClickLinkWithType(ad(qint64(99)), AdvManager::AdvSlotHomeTopBar);
        f.manager->advDidClickLinkWithType(ad(qint64(10)), AdvManager::AdvSlotShareBar);
        f.manager->advShowStartWithType(ad(qint64(99)), AdvManager::AdvSlotHomeTopBar);
        f.clock().setNow(kBase + 3 * kSecond);
        f.manager->advShowStopWithType(std::nullopt, AdvManager::AdvSlotHomeTopBar);
        f.manager->advShowStopWithType(std::nullopt, AdvManager::AdvSlotHomeTopBar);

        // Registering in slot 3 makes no counter, and entries without an advid, or that are not
        // maps, make none either, not even one for advid 0.
        f.manager->addNewAdvToManagerWithType({ ad(qint64(30)) }, 3);
        f.manager->advShowStartWithType(ad(qint64(30)), 3);
        f.manager->advShowStopWithType(std::nullopt, 3);
        f.manager->advDidClickLinkWithType(ad(qint64(30)), 3);
        f.manager->addNewAdvToManagerWithType({ QVariantMap { { "advurl", "x" } }, QVariant("x") }, 0);

        QVERIFY(!f.manager->advItem(3, 30));
        QVERIFY(!f.manager->advItem(0, 99));
        QVERIFY(!f.manager->advItem(0, 0));
        QCOMPARE(f.item(0).showCount, 0u);
        QCOMPARE(f.item(0).linkCount, 0u);
        QCOMPARE(f.item(2).linkCount, 0u);
        f.clock().advance(AdvManager::kReportIntervalMs);
        // With no counts at all, a report interval passes without an upload.
        QCoreApplication::processEvents();
        QVERIFY(f.reports().isEmpty());
    }

    void aTextAdvidAndANumericOneNameTheSameCounter()
    {
        AdvFixture f;
        f.manager->addNewAdvToManagerWithType({ ad(QString("44")) }, AdvManager::AdvSlotShareBar);
        // The text "44", the integer 44 and the double 44.0 all land on one counter, so taps
        // through two of these forms add up to 2.
        f.manager->addNewAdvToManagerWithType({ ad(qint64(44)), ad(44.0) }, AdvManager::AdvSlotShareBar);
        f.manager->advDidClickLinkWithType(ad(qint64(44)), AdvManager::AdvSlotShareBar);
        f.manager->advDidClickLinkWithType(ad(QString("44")), AdvManager::AdvSlotShareBar);
        QCOMPARE(f.manager->advItem(2, 44)->linkCount, 2u);

        f.service.env().restart();
        f.manager = std::make_unique<AdvManager>();
        f.manager->addNewAdvToManagerWithType({ ad(QString("44")) }, AdvManager::AdvSlotShareBar);
        f.manager->advDidClickLinkWithType(ad(QString("44")), AdvManager::AdvSlotShareBar);
        // The restored counts went out at once, so the new tap waits for the next report.
        QTRY_COMPARE(f.reports().size(), 1);
        // The first report holds what was stored before the restart: ad 44 in slot 2 with 0
        // displays, 0 ms and 2 taps; once it is answered, only the new tap remains.
        QCOMPARE(records(f.reports()[0]), (QList<Record> { { 44, 2, 0, 0, 2 } }));
        QTRY_VERIFY(!f.manager->isReportInFlight());
        QCOMPARE(f.manager->advItem(2, 44)->linkCount, 1u);
        // The text form made no separate counter under 0.
        QVERIFY(!f.manager->advItem(2, 0));
    }

    void reportsEveryThirtySecondsWhileThereAreCounts()
    {
        AdvFixture f;
        f.clock().advance(AdvManager::kReportIntervalMs);
        QCoreApplication::processEvents();
        QVERIFY(f.reports().isEmpty());

        // A display longer than 2^32 milliseconds, ending just now.
        f.clock().setNow(f.clock().now() - qint64(4'300'000) * kSecond);
        // Starting 4'300'000 s back and stopping now gives a display longer than 2^32 ms; the
        // report sends milliseconds, so its showtime is 4'300'000'000.
        f.manager->advShowStartWithType(ad(qint64(12)), AdvManager::AdvSlotShareBar);
        f.clock().setNow(f.clock().now() + qint64(4'300'000) * kSecond);
        f.manager->advShowStopWithType(std::nullopt, AdvManager::AdvSlotShareBar);
        f.show(AdvManager::AdvSlotHomeTopBar, 5, 2);
        QVERIFY(f.nextReport());
        const ReceivedRequest report = f.reports().constLast();
        // The report goes out as a public request carrying the signed-in uid as pid.
        QCOMPARE(report.kind, ReceivedRequest::Kind::Public);
        QCOMPARE(report.params.value("pid"), QVariant("u1"));
        QCOMPARE(records(report), (QList<Record> { { 10, 0, 1, 5000, 2 }, { 12, 2, 1, qint64(4'300'000) * 1000, 0 } }));
        // An answered report clears the counts it carried, so the next interval sends nothing.
        QCOMPARE(f.item(0).showCount, 0u);
        QCOMPARE(f.item(0).linkCount, 0u);

        f.clock().advance(AdvManager::kReportIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(f.reports().size(), 1);
    }

    void countsMadeDuringAFlightGoToTheNextReportOnce()
    {
        AdvFixture f;
        f.service.service().setReply(
            ServiceCommand::UploadAdFeedback, held(ScriptedReply::code(ServiceCommand::UploadAdFeedback, 0)));
        f.show(AdvManager::AdvSlotRabOk, 3);
        // The 3 s report stays in flight; the 7 s and the tap made meanwhile are kept apart from
        // it, as tmpShowTime shows.
        QVERIFY(f.nextReport(false));
        f.show(AdvManager::AdvSlotRabOk, 7, 1);
        QCOMPARE(f.item(1).tmpShowTime, 7u);
        f.service.service().releaseHeld();
        QTRY_VERIFY(!f.manager->isReportInFlight());

        f.service.service().setReply(
            ServiceCommand::UploadAdFeedback, ScriptedReply::code(ServiceCommand::UploadAdFeedback, 0));
        QVERIFY(f.nextReport());
        QCOMPARE(records(f.reports()[0]), (QList<Record> { { 11, 1, 1, 3000, 0 } }));
        // Once the held report succeeds, the next one carries only what was made during the
        // flight, 1 display of 7000 ms with 1 tap, and a third interval sends nothing.
        QCOMPARE(records(f.reports()[1]), (QList<Record> { { 11, 1, 1, 7000, 1 } }));
        f.clock().advance(AdvManager::kReportIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(f.reports().size(), 2);
    }

    void aFailedReportSendsEverythingAgain_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("refused with a reply code") << ScriptedReply::code(ServiceCommand::UploadAdFeedback, 1, "busy");
        QTest::newRow("HTTP status") << ScriptedReply::raw("oops", "text/plain", 500);
        QTest::newRow("not JSON") << ScriptedReply::raw("<html>", "text/html");
    }

    void aFailedReportSendsEverythingAgain()
    {
        QFETCH(ScriptedReply, reply);
        AdvFixture f;
        f.service.service().setReply(ServiceCommand::UploadAdFeedback, held(reply));
        f.show(AdvManager::AdvSlotHomeTopBar, 3);
        QVERIFY(f.nextReport(false));
        // A failure puts the reported 3 s back, where they join the 2 s and the tap made during
        // the flight, so the retry carries 2 displays, 5000 ms and 1 tap.
        f.show(AdvManager::AdvSlotHomeTopBar, 2, 1);
        f.service.service().releaseHeld();
        QTRY_VERIFY(!f.manager->isReportInFlight());

        f.service.service().setReply(
            ServiceCommand::UploadAdFeedback, ScriptedReply::code(ServiceCommand::UploadAdFeedback, 0));
        QVERIFY(f.nextReport());
        QCOMPARE(records(f.reports()[1]), (QList<Record> { { 10, 0, 2, 5000, 1 } }));
    }

    void aReportWhoseAnswerNeverArrivesGivesItsCountsBack()
    {
        AdvFixture f;
        f.service.service().setReply(
            ServiceCommand::UploadAdFeedback, held(ScriptedReply::code(ServiceCommand::UploadAdFeedback, 0)));
        f.show(AdvManager::AdvSlotHomeTopBar, 3);
        QVERIFY(f.nextReport(false));
        const QList<CnAPIRequest*> pending = f.service.engine().requestArray();
        QCOMPARE(pending.size(), 1);
        // Cancelling ends the flight at once, without an event-loop turn, and gives the 3 s back.
        pending[0]->cancel();
        QVERIFY(!f.manager->isReportInFlight());
        QCOMPARE(f.item(0).showTime, 3u);
    }

    void aLateAnswerAfterAPauseStillDecides_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<quint32>("openSeconds");
        // A delivered report clears the 3 s; a report refused with code 9 keeps them, both in
        // memory and after a restart.
        QTest::newRow("delivered") << qint64(0) << quint32(0);
        QTest::newRow("refused") << qint64(9) << quint32(3);
    }

    void aLateAnswerAfterAPauseStillDecides()
    {
        QFETCH(qint64, code);
        QFETCH(quint32, openSeconds);
        AdvFixture f;
        f.service.service().setReply(
            ServiceCommand::UploadAdFeedback, held(ScriptedReply::code(ServiceCommand::UploadAdFeedback, code)));
        f.show(AdvManager::AdvSlotHomeTopBar, 3);
        QVERIFY(f.nextReport(false));
        // Pausing while a report is in flight does not end the flight.
        f.manager->pauseInstance();
        QVERIFY(f.manager->isReportInFlight());
        // Until the service has answered, the reported counts stay stored.
        QCOMPARE(AdvItem::dictionaryToAdvItem(
                     f.service.env().defaults().arrayForKey(AdvManager::kStoreKey).value(0).toList().value(0).toMap())
                     .showTime,
            3u);

        f.service.service().releaseHeld();
        QTRY_VERIFY(!f.manager->isReportInFlight());
        QCOMPARE(f.item(0).showTime, openSeconds);
        f.service.env().restart();
        AdvManager restarted;
        // A new manager over the restarted environment reads back the same seconds, so the
        // answer's outcome was stored.
        QCOMPARE(restarted.advItem(0, 10)->showTime, openSeconds);
    }

    void pausedCounterSendsNothingAndResumeReportsAtOnce()
    {
        AdvFixture f;
        f.manager->advShowStartWithType(ad(qint64(10)), AdvManager::AdvSlotHomeTopBar);
        f.clock().setNow(kBase + 2 * kSecond);
        // Pausing ends the open display, so its 2 s count at once; ten intervals while paused
        // upload nothing.
        f.manager->pauseInstance();
        QCOMPARE(f.item(0).showTime, 2u);
        f.clock().advance(10 * AdvManager::kReportIntervalMs);
        QCoreApplication::processEvents();
        QVERIFY(f.reports().isEmpty());

        // Resuming sends a report without the clock moving.
        f.manager->resumeInstance();
        QTRY_COMPARE(f.reports().size(), 1);
        QCOMPARE(records(f.reports()[0]), (QList<Record> { { 10, 0, 1, 2000, 0 } }));
    }

    void countsSurviveARestartWithoutAPause()
    {
        AdvFixture f;
        f.show(AdvManager::AdvSlotShareBar, 6, 2);
        // Written to the preferences file on its own, as a killed app never pauses.
        const QString file = f.service.env().defaults().filePath();
        QTRY_VERIFY(PropertyList::readDictionaryFile(file).value_or(QVariantMap()).contains(AdvManager::kStoreKey));
        const QVariantList stored = PropertyList::readDictionaryFile(file)->value(AdvManager::kStoreKey).toList();
        // The stored value holds one list per slot, three here; slot 2 is the share bar's, with ad
        // 12's 6 s.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(AdvItem::dictionaryToAdvItem(stored[2].toList().value(0).toMap()).showTime, 6u);

        f.manager.reset();
        f.service.env().restart();
        AdvManager restarted;
        // The new manager reports the stored counts without waiting for an interval, and clears
        // them once the report is answered.
        QTRY_COMPARE(f.reports().size(), 1);
        QCOMPARE(records(f.reports()[0]), (QList<Record> { { 12, 2, 1, 6000, 2 } }));
        QTRY_VERIFY(!restarted.isReportInFlight());
        QCOMPARE(restarted.advItem(2, 12)->showTime, 0u);
    }

    void storedCountsOfAnotherShapeAreIgnored_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Each of these shapes is ignored when the manager starts: nothing is uploaded and no
        // counter appears.
        QTest::newRow("text") << QVariant("x");
        QTest::newRow("two slots") << QVariant(QVariantList { QVariantList(), QVariantList() });
        QTest::newRow("slot that is not a list") << QVariant(QVariantList { QVariantList(), 5, QVariantList() });
        QTest::newRow("entries that are not dictionaries")
            << QVariant(QVariantList { QVariantList { 1, "a" }, QVariantList(), QVariantList() });
    }

    void storedCountsOfAnotherShapeAreIgnored()
    {
        QFETCH(QVariant, stored);
        LocalServiceFixture fixture;
        fixture.env().defaults().setObjectForKey(stored, AdvManager::kStoreKey);
        AdvManager manager;
        QCoreApplication::processEvents();
        QVERIFY(fixture.service().receivedCommand(ServiceCommand::UploadAdFeedback).isEmpty());
        QVERIFY(!manager.advItem(0, 0));
    }

    void releaseSavesAndALaterSharedInstanceStartsFromTheStoredCounts()
    {
        LocalServiceFixture fixture;
        fixture.service().setReply(
            ServiceCommand::UploadAdFeedback, held(ScriptedReply::code(ServiceCommand::UploadAdFeedback, 0)));
        AdvManager* first = AdvManager::sharedInstance();
        // sharedInstance returns the same manager until releaseInstance.
        QCOMPARE(AdvManager::sharedInstance(), first);
        first->addNewAdvToManagerWithType({ ad(qint64(5)) }, AdvManager::AdvSlotHomeTopBar);
        first->advShowStartWithType(ad(qint64(5)), AdvManager::AdvSlotHomeTopBar);
        fixture.env().scheduler().setNow(fixture.env().scheduler().now() + 4 * kSecond);
        first->advShowStopWithType(std::nullopt, AdvManager::AdvSlotHomeTopBar);
        fixture.env().scheduler().advance(AdvManager::kReportIntervalMs);
        QTRY_COMPARE(fixture.service().receivedCommand(ServiceCommand::UploadAdFeedback).size(), 1);
        QCOMPARE(records(fixture.service().receivedCommand(ServiceCommand::UploadAdFeedback)[0]),
            (QList<Record> { { 5, 0, 1, 4000, 0 } }));

        // Releasing while the report is held leaves its request pending; the test waits until the
        // engine's request list empties.
        AdvManager::releaseInstance();
        // The late answer finds no counter.
        fixture.service().releaseHeld();
        QTRY_VERIFY(fixture.engine().requestArray().isEmpty());

        fixture.env().restart();
        fixture.service().setReply(
            ServiceCommand::UploadAdFeedback, ScriptedReply::code(ServiceCommand::UploadAdFeedback, 0));
        AdvManager* second = AdvManager::sharedInstance();
        // The answer reached no manager, so the stored 4 s were never cleared; the next shared
        // instance reads them and uploads them again.
        QCOMPARE(second->advItem(0, 5)->showTime, 4u);
        QTRY_COMPARE(fixture.service().receivedCommand(ServiceCommand::UploadAdFeedback).size(), 2);
        // Released again, so the shared manager does not outlive this test.
        AdvManager::releaseInstance();
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAdvManager)
#include "tst_advmanager.moc"
