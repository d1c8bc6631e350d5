/*
 * Checks MapCamera, which is built from a centre, a zoom level and a viewport size. zoomLevelToFit
 * turns a span into a zoom level, and region() turns a camera back into the region it shows.
 * pointFor and coordinateAt map between viewport points and coordinates. panned and zoomedAround
 * return moved copies that the test compares with the original camera.
 */
#include "platform/map/MapCamera.h"
#include "platform/map/WebMercator.h"

#include <QTest>

#include <cmath>

using namespace lantu;

class TestMapCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A region sets a zoom level whose region holds the span exactly on one axis and at least on the other,
    // and that region's span gives the same zoom level back.
    void regionToZoomAndBack_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("latitudeDelta");
        QTest::addColumn<double>("longitudeDelta");
        QTest::addColumn<QSizeF>("viewport");
        QTest::newRow("home: 0.15 degrees, tall view") << 39.915 << 116.404 << 0.15 << 0.15 << QSizeF(320, 460);
        QTest::newRow("waiting screen: 0.02 degrees") << 39.915 << 116.404 << 0.02 << 0.02 << QSizeF(320, 300);
        QTest::newRow("driver map: 0.001 degrees") << 31.23 << 121.47 << 0.001 << 0.001 << QSizeF(320, 416);
        QTest::newRow("wide span") << 22.54 << 113.91 << 0.01 << 0.2 << QSizeF(314, 200);
        QTest::newRow("tall span, far north") << 60.0 << 10.0 << 2.0 << 0.5 << QSizeF(320, 480);
    }
    void regionToZoomAndBack()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, latitudeDelta);
        QFETCH(double, longitudeDelta);
        QFETCH(QSizeF, viewport);
        const QGeoCoordinate center(latitude, longitude);
        // The level is computed first; a camera built at that level then reports the region it
        // really shows.
        const double level = MapCamera::zoomLevelToFit({ latitudeDelta, longitudeDelta }, center, viewport);
        const MapRegion shown = MapCamera(center, level, viewport).region();

        QVERIFY(std::abs(shown.center.latitude() - latitude) < 1e-9);
        QVERIFY(std::abs(shown.center.longitude() - longitude) < 1e-9);
        // A relative slack of 1e-9 allows for rounding; a shown span clearly smaller than the
        // request fails.
        QVERIFY(shown.span.latitudeDelta >= latitudeDelta * (1 - 1e-9));
        QVERIFY(shown.span.longitudeDelta >= longitudeDelta * (1 - 1e-9));
        // The view's aspect rarely matches the span's. On a Web Mercator map at latitude 40, 0.15
        // degrees of latitude is about 1.3 times as tall as 0.15 degrees of longitude is wide. In
        // the 320×460 row, fitting longitude to 320 px needs about 418 px for latitude. So
        // longitude is held exactly and latitude shows more.
        const bool latitudeFits = std::abs(shown.span.latitudeDelta - latitudeDelta) < latitudeDelta * 1e-6;
        const bool longitudeFits = std::abs(shown.span.longitudeDelta - longitudeDelta) < longitudeDelta * 1e-6;
        QVERIFY(latitudeFits || longitudeFits);
        // Feeding the shown span back must reproduce the level, so fitting and region() agree with
        // each other.
        QVERIFY(std::abs(MapCamera::zoomLevelToFit(shown.span, center, viewport) - level) < 1e-6);
    }

    // Points and coordinates turn into each other; panning moves every point by the same distance, and zooming
    // around a point keeps that point's coordinate under it.
    void pointsFollowTheCamera()
    {
        const QGeoCoordinate center(39.915, 116.404);
        const QGeoCoordinate other(39.92, 116.41);
        const MapCamera camera(center, 15.5, QSizeF(320, 480));
        // The centre lands at the middle of the 320×480 viewport.
        QCOMPARE(camera.pointFor(center), QPointF(160, 240));
        const QPointF point = camera.pointFor(other);
        // distanceTo is in metres, so the round trip must land within 1 cm.
        QVERIFY(camera.coordinateAt(point).distanceTo(other) < 0.01);

        // Panning by (30, -12) shifts every point by exactly that offset, in the same direction.
        const QPointF moved = camera.panned(QPointF(30, -12)).pointFor(other);
        QVERIFY(std::abs(moved.x() - (point.x() + 30)) < 1e-6 && std::abs(moved.y() - (point.y() - 12)) < 1e-6);

        // Going from 15.5 to 17.25 is 1.75 levels, so distances from the anchor grow by 2^1.75,
        // about 3.36. The anchor's own coordinate stays under it.
        const MapCamera zoomed = camera.zoomedAround(point, 17.25);
        QCOMPARE(zoomed.zoomLevel(), 17.25);
        QVERIFY(zoomed.coordinateAt(point).distanceTo(other) < 0.01);
        const QPointF away = zoomed.pointFor(center) - point;
        const QPointF before = QPointF(160, 240) - point;
        QVERIFY(std::abs(away.x() - before.x() * std::exp2(1.75)) < 1e-6);
    }

    void emptySpanFitsEveryLevel()
    {
        // A zero span fits at any level, so the result is infinite rather than a finite number.
        QVERIFY(std::isinf(MapCamera::zoomLevelToFit({ 0, 0 }, QGeoCoordinate(39.9, 116.4), QSizeF(320, 480))));
    }
};

QTEST_GUILESS_MAIN(TestMapCamera)
#include "tst_mapcamera.moc"
