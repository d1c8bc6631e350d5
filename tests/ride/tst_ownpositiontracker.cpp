/*
 * Exercises OwnPositionTracker on WGS-84 fixes near a spot in central Beijing. Each test runs
 * inside a fresh TestEnvironment that init creates and cleanup destroys. The helpers write a last
 * position under the tracker's own UserDefaults keys before a tracker is built, because the
 * constructor takes userLocation from that stored value. Fixes go in through handleFix. Its
 * Outcome tells whether the fix was accepted and whether the passenger moved, and carries the
 * one-shot registration and comment reports. The tests compare map coordinates, never raw fixes,
 * because the tracker stores converted positions.
 */
#include "platform/UserDefaults.h"
#include "platform/map/CoordinateConversion.h"
#include "ride/OwnPositionTracker.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace lantu;

namespace {

// A spot in central Beijing (WGS-84) and the same spot moved by degrees.
const QGeoCoordinate kBeijing(39.9135, 116.4108);

// Offsets are in degrees. The fixes table uses 0.0004 and 0.0006 to sit on either side of the
// distance at which a fix counts as movement.
QGeoCoordinate moved(double latitude, double longitude)
{
    return QGeoCoordinate(kBeijing.latitude() + latitude, kBeijing.longitude() + longitude);
}

// Unwraps the conversion's result, so it is only called on points the tests expect to convert,
// such as the Beijing spot and accepted fixes.
QGeoCoordinate onMap(const QGeoCoordinate& wgs84)
{
    return CoordinateConversion::wgs84ToMap(wgs84).value();
}

// The passenger's stored last position: where the previous fix left it.
void storeLastPosition(const QGeoCoordinate& position)
{
    // Writes the keys the tracker reads at construction, so the value must be in place before a
    // tracker is created.
    UserDefaults::standardUserDefaults()->setObjectForKey(position.latitude(), OwnPositionTracker::kLastLatKey);
    UserDefaults::standardUserDefaults()->setObjectForKey(position.longitude(), OwnPositionTracker::kLastLonKey);
}

QGeoCoordinate storedPosition()
{
    return OwnPositionTracker::storedLastPosition();
}

} // namespace

// QTest calls init and cleanup around every data row, so no row sees a position stored by an
// earlier one.
class TestOwnPositionTracker : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Each fix after a stored position at the Beijing spot's map coordinate.
    void fixes_data()
    {
        QTest::addColumn<QGeoCoordinate>("fix");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("moved");
        QTest::newRow("no coordinate") << QGeoCoordinate() << false << false;
        QTest::newRow("latitude beyond 90") << QGeoCoordinate(91, 116) << false << false;
        // The equator point converts, as the offsets test shows, but yields no usable map
        // coordinate, so the tracker rejects it just as it rejects invalid input.
        QTest::newRow("on the equator") << QGeoCoordinate(0, 120) << false << false;
        QTest::newRow("west of Greenwich") << QGeoCoordinate(40, -3) << false << false;
        QTest::newRow("the same spot") << kBeijing << true << false;
        // The fix is accepted and stored but lies too close to count as movement, so userLocation
        // keeps the start.
        QTest::newRow("0.0004 degrees north") << moved(0.0004, 0) << true << false;
        QTest::newRow("0.0004 degrees east") << moved(0, 0.0004) << true << false;
        QTest::newRow("0.0006 degrees north") << moved(0.0006, 0) << true << true;
        QTest::newRow("0.0006 degrees east") << moved(0, 0.0006) << true << true;
        QTest::newRow("far away") << QGeoCoordinate(31.23, 121.47) << true << true;
    }

    void fixes()
    {
        QFETCH(QGeoCoordinate, fix);
        QFETCH(bool, accepted);
        QFETCH(bool, moved);
        // The stored start is already a map coordinate, matching what the tracker itself stores
        // after an accepted fix.
        const QGeoCoordinate start = onMap(kBeijing);
        storeLastPosition(start);
        OwnPositionTracker tracker;
        QCOMPARE(tracker.userLocation(), start);

        const OwnPositionTracker::Outcome outcome = tracker.handleFix(fix);
        QCOMPARE(outcome.accepted.has_value(), accepted);
        QCOMPARE(outcome.moved, moved);
        // An accepted fix always replaces the stored position, even without movement; a rejected
        // one leaves the start in place.
        const QGeoCoordinate expected = accepted ? onMap(fix) : start;
        QCOMPARE(storedPosition(), expected);
        // userLocation follows the stored position only when the fix moved the passenger.
        QCOMPARE(tracker.userLocation(), moved ? expected : start);
        if (accepted)
            QCOMPARE(*outcome.accepted, expected);
    }

    // A conversion that gives nothing leaves the offsets too; a fix it converts into no usable map
    // coordinate still updates them.
    void offsetsFollowEveryConvertedFix()
    {
        OwnPositionTracker tracker;
        tracker.handleFix(kBeijing);
        const QGeoCoordinate map = onMap(kBeijing);
        // The offsets are the WGS-84 value minus the map value for the last converted fix.
        QCOMPARE(tracker.offsetLat(), kBeijing.latitude() - map.latitude());
        QCOMPARE(tracker.offsetLng(), kBeijing.longitude() - map.longitude());
        // A non-zero shift at Beijing is needed, or the checks that follow could not tell kept
        // offsets from reset ones.
        QVERIFY(tracker.offsetLat() != 0);
        tracker.handleFix(QGeoCoordinate());
        QVERIFY(tracker.offsetLat() != 0);
        // This fix converts but gives an unusable coordinate, and both offsets still become zero.
        tracker.handleFix(QGeoCoordinate(0, 120));
        QCOMPARE(tracker.offsetLat(), 0.0);
        QCOMPARE(tracker.offsetLng(), 0.0);
    }

    void positionIsKnownOnlyAboveATenthOfADegree_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<bool>("known");
        // The zero latitude skips storing in the test below, so this row leaves the store empty.
        QTest::newRow("nothing stored") << 0.0 << 0.0 << false;
        // Exactly 0.1 counts as unknown: each component must be strictly greater.
        QTest::newRow("0.1 latitude") << 0.1 << 116.4 << false;
        QTest::newRow("0.1 longitude") << 39.9 << 0.1 << false;
        QTest::newRow("Beijing") << 39.9 << 116.4 << true;
    }

    void positionIsKnownOnlyAboveATenthOfADegree()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(bool, known);
        if (latitude != 0)
            storeLastPosition(QGeoCoordinate(latitude, longitude));
        QCOMPARE(OwnPositionTracker().hasPosition(), known);
    }

    // A new passenger's position goes out with the first good fix, even one that did not move the
    // passenger (then the position before it), and never again.
    void registrationReportIsOneShot()
    {
        const QGeoCoordinate start = onMap(kBeijing);
        storeLastPosition(start);
        OwnPositionTracker tracker;
        tracker.setNewRegistUser(true);
        // A rejected fix neither reports nor clears the new-registration flag.
        QVERIFY(!tracker.handleFix(QGeoCoordinate(0, 120)).registrationReport);
        QVERIFY(tracker.newRegistUser());
        // 0.0002 degrees is below the movement distance, so the report carries the start instead
        // of the fix.
        const OwnPositionTracker::Outcome first = tracker.handleFix(moved(0.0002, 0));
        QVERIFY(!first.moved);
        QCOMPARE(first.registrationReport, std::optional<QGeoCoordinate>(start));
        QVERIFY(!tracker.newRegistUser());
        // Once the flag is cleared, even a fix that moves reports nothing.
        QVERIFY(!tracker.handleFix(moved(0.01, 0)).registrationReport);
    }

    void commentReportGoesOutOnceWithTheMapCoordinate()
    {
        OwnPositionTracker tracker;
        // Holds the order id, driver id and evaluation value that later go out with the first good
        // fix.
        tracker.setUploadCoodinate2ServerAfterCommenting({ { "oid", "7001" }, { "did", "d42" }, { "eval", 1 } });
        // The negative latitude is rejected, and the pending comment upload survives for the next
        // fix.
        QVERIFY(!tracker.handleFix(QGeoCoordinate(-1, 116)).commentReport);
        const OwnPositionTracker::Outcome outcome = tracker.handleFix(kBeijing);
        QVERIFY(outcome.commentReport);
        QCOMPARE(outcome.commentReport->orderId, QString("7001"));
        QCOMPARE(outcome.commentReport->driverId, QString("d42"));
        QCOMPARE(outcome.commentReport->position, onMap(kBeijing));
        // The comment report goes out once and then clears the pending data.
        QVERIFY(!tracker.uploadCoodinate2ServerAfterCommenting());
        QVERIFY(!tracker.handleFix(moved(0.01, 0)).commentReport);
    }
};

QTEST_GUILESS_MAIN(TestOwnPositionTracker)
#include "tst_ownpositiontracker.moc"
