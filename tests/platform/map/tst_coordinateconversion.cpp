/*
 * Runs CoordinateConversion's three conversions over a table: WGS-84 into GCJ-02, GCJ-02 into
 * BD-09, and WGS-84 into the map's frame. The local convert helper picks the conversion from a
 * Step. Each row gives the step, the input, whether a value should come back and, if so, the
 * expected coordinates. The Tokyo and London rows come back unchanged. Latitudes past 90,
 * longitudes past 180 and NaN give no value.
 */
#include "platform/map/CoordinateConversion.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace lantu;

namespace {

// The table stores the step as an int; converts casts it back to Step.
enum class Step { Gcj02, Bd09, Map };

std::optional<QGeoCoordinate> convert(Step step, const QGeoCoordinate& from)
{
    switch (step) {
    case Step::Gcj02:
        return CoordinateConversion::wgs84ToGcj02(from);
    case Step::Bd09:
        return CoordinateConversion::gcj02ToBd09(from);
    // Map leaves the switch and reaches the return below it, so every path through the function
    // returns a value.
    case Step::Map:
        break;
    }
    return CoordinateConversion::wgs84ToMap(from);
}

} // namespace

class TestCoordinateConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Published points of the formulas, a point outside China and coordinates that are not coordinates.
    void converts_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<double>("expectedLatitude");
        QTest::addColumn<double>("expectedLongitude");
        const int gcj = int(Step::Gcj02);
        const int bd = int(Step::Bd09);
        const int map = int(Step::Map);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("Shanghai into GCJ-02")
            << gcj << 31.1774276 << 121.5272106 << true << 31.17530398364597 << 121.531541859215;
        QTest::newRow("Shenzhen into GCJ-02")
            << gcj << 22.543847 << 113.912316 << true << 22.540796131694766 << 113.9171764808363;
        QTest::newRow("Beijing into GCJ-02")
            << gcj << 39.911954 << 116.377817 << true << 39.91334545536069 << 116.38404722455657;
        QTest::newRow("Tiananmen GCJ-02 into BD-09")
            << bd << 39.915 << 116.404 << true << 39.92133699351021 << 116.41036949371029;
        QTest::newRow("Beijing into the map")
            << map << 39.911954 << 116.377817 << true << 39.919575550965874 << 116.39045471310828;
        QTest::newRow("London stays") << map << 51.5074 << -0.1278 << true << 51.5074 << -0.1278;
        QTest::newRow("Tokyo stays") << gcj << 35.6812 << 139.7671 << true << 35.6812 << 139.7671;
        // The zeros in the rejection rows are never read, because converts returns before it
        // fetches the expected columns.
        QTest::newRow("latitude beyond the pole") << map << 91.0 << 116.4 << false << 0.0 << 0.0;
        QTest::newRow("longitude beyond 180") << gcj << 39.9 << 181.0 << false << 0.0 << 0.0;
        QTest::newRow("not a number") << map << nan << nan << false << 0.0 << 0.0;
        QTest::newRow("nothing into BD-09") << bd << nan << 116.4 << false << 0.0 << 0.0;
    }
    void converts()
    {
        QFETCH(int, step);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(bool, converted);
        const std::optional<QGeoCoordinate> result = convert(Step(step), QGeoCoordinate(latitude, longitude));
        // A missing value where one was expected, or the reverse, fails here before any coordinate
        // is compared.
        QCOMPARE(result.has_value(), converted);
        if (!converted)
            return;
        QFETCH(double, expectedLatitude);
        QFETCH(double, expectedLongitude);
        // The 1e-9 degree tolerance is about 0.1 mm on the ground (1e-9 × 111 195 m). The message
        // prints the actual value to 17 digits so a failing row shows the exact number.
        QVERIFY2(std::abs(result->latitude() - expectedLatitude) < 1e-9,
            qPrintable(QString::number(result->latitude(), 'g', 17)));
        QVERIFY2(std::abs(result->longitude() - expectedLongitude) < 1e-9,
            qPrintable(QString::number(result->longitude(), 'g', 17)));
    }
};

QTEST_GUILESS_MAIN(TestCoordinateConversion)
#include "tst_coordinateconversion.moc"
