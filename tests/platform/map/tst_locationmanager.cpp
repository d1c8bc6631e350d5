#include "platform/AppSettings.h"
#include "platform/map/LocationManager.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

constexpr double kMetresPerDegree = 111'195.0;

class RecordingDelegate final : public QObject, public LocationManagerDelegate
{
public:
    void locationManagerDidUpdateLocations(LocationManager*, const QList<QGeoPositionInfo>& locations) override
    {
        updates.append(locations);
    }
    void locationManagerDidFailWithError(LocationManager*, const Error& error) override { failures.append(error); }
    void locationManagerDidChangeAuthorizationStatus(LocationManager*, LocationAuthorizationStatus status) override
    {
        statuses.append(status);
    }

    QList<QGeoPositionInfo> updates;
    QList<Error> failures;
    QList<LocationAuthorizationStatus> statuses;
};

QByteArray checksummed(const QByteArray& sentence)
{
    char sum = 0;
    for (const char c : sentence)
        sum ^= c;
    return '$' + sentence + '*' + QByteArray::number(static_cast<uchar>(sum), 16).rightJustified(2, '0').toUpper()
        + "\r\n";
}

QByteArray degreesMinutes(double value, int degreeDigits)
{
    const int degrees = static_cast<int>(value);
    return QByteArray::number(degrees).rightJustified(degreeDigits, '0')
        + QByteArray::number((value - degrees) * 60, 'f', 4).rightJustified(7, '0');
}

// A log of fixes a tenth of a second apart, walking north from (39.908, 116.4108) by the given metres.
QByteArray walkNorth(const QList<double>& metres)
{
    QByteArray log;
    for (qsizetype i = 0; i < metres.size(); ++i) {
        const double latitude = 39.908 + metres.at(i) / kMetresPerDegree;
        const QByteArray time = "0830" + QByteArray::number(10 + i / 10) + '.' + QByteArray::number(i % 10) + '0';
        log += checksummed("GPRMC," + time + ",A," + degreesMinutes(latitude, 2) + ",N," + degreesMinutes(116.4108, 3)
            + ",E,0.5,0.0,150624,,,A");
    }
    return log;
}

// Makes the location source replay the walk from a log in the folder.
bool replayFrom(const QTemporaryDir& folder, const QList<double>& walk)
{
    QFile log(folder.filePath("walk.nmea"));
    if (!log.open(QIODevice::WriteOnly) || log.write(walkNorth(walk)) < 0)
        return false;
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNmeaSource);
    AppSettings::setOverride(LocationManager::kNmeaKey, log.fileName());
    return true;
}

} // namespace

class TestLocationManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Positioning hides the position plugins that call themselves untestable (nmea among them) from
        // programs it sees running under QtTest; this test replays a log through that very plugin.
        qunsetenv("QT_QTESTLIB_RUNNING");
    }

    // Replaying a walk: with a distance filter only the fixes at least that far from the last handed-over fix
    // come through, the first always.
    void replaysTheLogThroughTheDistanceFilter_data()
    {
        QTest::addColumn<double>("filter");
        QTest::addColumn<QList<int>>("delivered");
        QTest::newRow("500 m") << 500.0 << QList<int> { 0, 3, 6 };
        QTest::newRow("no filter") << LocationManager::kDistanceFilterNone << QList<int> { 0, 1, 2, 3, 4, 5, 6 };
    }
    void replaysTheLogThroughTheDistanceFilter()
    {
        QFETCH(double, filter);
        QFETCH(QList<int>, delivered);
        const QList<double> walk { 0, 200, 450, 600, 700, 1050, 1150 };
        TestEnvironment env;
        QTemporaryDir folder;
        QVERIFY(replayFrom(folder, walk));

        RecordingDelegate delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.setDistanceFilter(filter);
        manager.startUpdatingLocation();
        QVERIFY(manager.isUpdating());
        QCOMPARE(manager.authorizationStatus(), LocationAuthorizationStatus::Authorized);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.updates.size(), delivered.size(), 10000);
        QTest::qWait(300);
        QCOMPARE(delegate.updates.size(), delivered.size());
        for (qsizetype i = 0; i < delivered.size(); ++i) {
            const double expected = 39.908 + walk.at(delivered.at(i)) / kMetresPerDegree;
            QVERIFY(std::abs(delegate.updates.at(i).coordinate().latitude() - expected) < 1e-5);
        }
        QCOMPARE(manager.location()->coordinate(), delegate.updates.last().coordinate());
        manager.stopUpdatingLocation();
        QVERIFY(!manager.isUpdating());
    }

    // Updates started again (a screen shown again) hand over where the device is now, however near the last
    // fix handed over; the filter then holds from that fix on.
    void aRestartHandsOverTheNextFix()
    {
        QList<double> walk;
        for (int step = 0; step < 60; ++step)
            walk.append(step * 5.0);
        TestEnvironment env;
        QTemporaryDir folder;
        QVERIFY(replayFrom(folder, walk));

        RecordingDelegate delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.setDistanceFilter(500);
        manager.startUpdatingLocation();
        QTRY_COMPARE_WITH_TIMEOUT(delegate.updates.size(), 1, 10000);
        manager.stopUpdatingLocation();
        manager.startUpdatingLocation();
        QTRY_COMPARE_WITH_TIMEOUT(delegate.updates.size(), 2, 10000);
        QVERIFY(delegate.updates.at(1).coordinate().latitude() > delegate.updates.at(0).coordinate().latitude());
        QCOMPARE(manager.location()->coordinate(), delegate.updates.at(1).coordinate());
    }

    // Without a position source, starting reports a failure and the status Restricted, later, never from
    // inside the call.
    void noSourceFails_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("log");
        QTest::newRow("none") << LocationManager::kNoSource << QString();
        QTest::newRow("log missing") << LocationManager::kNmeaSource << QStringLiteral("/nonexistent/walk.nmea");
        QTest::newRow("unknown kind") << QStringLiteral("gps-dongle") << QString();
    }
    void noSourceFails()
    {
        QFETCH(QString, source);
        QFETCH(QString, log);
        TestEnvironment env;
        AppSettings::setOverride(LocationManager::kSourceKey, source);
        AppSettings::setOverride(LocationManager::kNmeaKey, log);
        RecordingDelegate delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.startUpdatingLocation();
        QVERIFY(delegate.failures.isEmpty());
        env.scheduler().advance(0);
        QCOMPARE(delegate.failures.size(), 1);
        QCOMPARE(delegate.failures.first().domain, LocationManager::kErrorDomain);
        QCOMPARE(delegate.failures.first().code, qint64(LocationManager::LocationUnknown));
        QCOMPARE(delegate.statuses, QList<LocationAuthorizationStatus> { LocationAuthorizationStatus::Restricted });
        QCOMPARE(manager.authorizationStatus(), LocationAuthorizationStatus::Restricted);
        QCOMPARE(LocationManager::locationServicesEnabled(), source != LocationManager::kNoSource);
        QVERIFY(!manager.location());
    }
};

QTEST_GUILESS_MAIN(TestLocationManager)
#include "tst_locationmanager.moc"
