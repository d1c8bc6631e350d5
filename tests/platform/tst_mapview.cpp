/*
 * Tests the map view against a local HTTP tile service. Each test gets a fresh environment, tile
 * service, shared tile loader and a shown 320 x 480 map over kTiananmen at zoom 15, with a
 * recording delegate that persists across tests. The helpers send mouse and wheel events straight
 * to the map, and pixel checks read its snapshot. Animations, the wheel pause and the tile retry
 * wait are driven by advancing the environment's scheduler. Only tile replies that must really
 * arrive over the socket are awaited with QTRY. Cleanup undoes init in reverse, so the map never
 * outlives the loader it draws from.
 */
#include "platform/AppSettings.h"
#include "platform/map/MapSettings.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace lantu;

namespace {

// Two nearby coordinates, a few thousandths of a degree apart on each axis, so both stay inside
// the map at zoom 15 and 16.
const QGeoCoordinate kTiananmen(39.915, 116.404);
const QGeoCoordinate kWangfujing(39.918, 116.407);
// Colour a snapshot shows where no tile is drawn; the tile error test compares pixels against it.
const QColor kMapBackground(0xee, 0xea, 0xe2);

// The animated flag formats as 0 or 1, giving the "will:0" and "did:1" strings the data rows
// expect.
class RecordingMapDelegate final : public QObject, public MapViewDelegate
{
public:
    void mapViewRegionWillChangeAnimated(MapView*, bool animated) override
    {
        events.append(QStringLiteral("will:%1").arg(animated));
    }
    void mapViewRegionDidChangeAnimated(MapView* map, bool animated) override
    {
        events.append(QStringLiteral("did:%1").arg(animated));
        // Saved at the moment of the did callback, so the test can check the map had already
        // reached its final centre when it said so.
        centerAtDid = map->centerCoordinate();
    }
    // Annotations without an entry in pinImages get a default Image from value(). Callouts are
    // enabled so that a tap selects the annotation, which tapSelects relies on.
    std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView*, MapAnnotation* annotation) override
    {
        auto view = std::make_unique<MapPinView>(annotation, pinImages.value(annotation));
        view->setCanShowCallout(true);
        return view;
    }

    QStringList events;
    QGeoCoordinate centerAtDid;
    QHash<MapAnnotation*, Image> pinImages;
};

Image solid(const QColor& color, const QSize& size = QSize(12, 12))
{
    QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image(bitmap);
}

// Encodes one 256 x 256 tile as PNG bytes for the service to serve.
QByteArray pngOf(const QColor& color)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// The snapshot is in device pixels, so the view point is scaled first; at a ratio of 2, the point
// (160, 240) reads pixel (320, 480).
QColor pixelAt(MapView& map, const QPointF& point)
{
    const QImage image = map.snapshot();
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

// Compares each axis separately within the tolerance, by default half a point.
bool near(const QPointF& a, const QPointF& b, double tolerance = 0.5)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

void sendMouse(MapView& map, QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons)
{
    // A move reports no changed button but still carries the held buttons; a press or release
    // reports the left button as the one that changed.
    QMouseEvent event(type, point, map.mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &event);
}

// Moves in four equal steps. From (100, 100) by (60, 40) the cursor passes (115, 110), (130, 120),
// (145, 130) and (160, 140), then releases at (160, 140).
void drag(MapView& map, const QPointF& from, const QPointF& by)
{
    sendMouse(map, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(map, QEvent::MouseMove, from + by * step / 4, Qt::LeftButton);
    sendMouse(map, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

void wheel(MapView& map, const QPointF& at, int notches)
{
    // One notch is 120 units of angle delta, the usual single wheel step; the pixel delta stays
    // empty.
    QWheelEvent event(at, map.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &event);
}

} // namespace

class TestMapView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LocalHttpService> m_service;
    std::unique_ptr<MapTileLoader> m_tiles;
    std::unique_ptr<MapView> m_map;
    // A plain member, so it outlives every map that points at it; init clears its lists for each
    // test.
    RecordingMapDelegate m_delegate;
    // Registered with the window system, which never deletes it.
    std::unique_ptr<QPointingDevice> m_touchScreen;

    // A shown map of 320 x 480 points at zoom level 15 over Tiananmen, drawing its tiles from the local test
    // service through a loader of its own.
    MapView& map() { return *m_map; }

private Q_SLOTS:
    // Created once for the whole test case, because the window system keeps the device registered.
    void initTestCase() { m_touchScreen.reset(QTest::createTouchDevice()); }

    void init()
    {
        // The service must listen first so that its port can go into the tile URL override before
        // the loader is built.
        m_env = std::make_unique<TestEnvironment>();
        m_service = std::make_unique<LocalHttpService>();
        const quint16 port = m_service->listen();
        AppSettings::setOverride(MapSettings::kTilesKey,
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
        m_tiles = std::make_unique<MapTileLoader>();
        // Installed as the shared loader before the map is created, so the map's tiles come from
        // this loader.
        MapTileLoader::setSharedInstance(m_tiles.get());
        m_map = std::make_unique<MapView>();
        m_map->resize(320, 480);
        m_map->setCenterCoordinate(kTiananmen);
        m_map->setZoomLevel(15);
        m_map->setDelegate(&m_delegate);
        // The delegate carries state over from the previous test, so its lists are emptied before
        // anything is recorded.
        m_delegate.events.clear();
        m_delegate.pinImages.clear();
        m_map->show();
        // The map is drawn and receives events only once its window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_map.get()));
    }

    void cleanup()
    {
        // The map goes while the shared instance still points at a live loader. The instance is
        // then cleared before the loader is destroyed.
        m_map.reset();
        MapTileLoader::setSharedInstance(nullptr);
        m_tiles.reset();
        m_service.reset();
        m_env.reset();
    }

    // Each movement reaches the delegate once before and once after, with the right "animated" flag; the map
    // has arrived when it hears that it did change.
    void regionCallbacks_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QStringList>("events");
        const QStringList atOnce { "will:0", "did:0" };
        QTest::newRow("centre at once") << "centre" << atOnce;
        QTest::newRow("centre animated") << "animated centre" << QStringList { "will:1", "did:1" };
        // Setting the centre and zoom the map already has must produce no callbacks at all.
        QTest::newRow("the same centre again") << "same centre" << QStringList();
        QTest::newRow("region at once") << "region" << atOnce;
        // An animated zoom interrupted by an immediate move reports its own did:1, then a separate
        // will:0 and did:0 pair.
        QTest::newRow("animated zoom cut short")
            << "interrupted" << QStringList { "will:1", "did:1", "will:0", "did:0" };
        QTest::newRow("drag") << "drag" << atOnce;
        QTest::newRow("tap") << "tap" << QStringList();
        // Three turns close together form a single movement, reported as one pair.
        QTest::newRow("three wheel turns") << "wheel" << atOnce;
        QTest::newRow("pinch") << "pinch" << atOnce;
    }
    void regionCallbacks()
    {
        QFETCH(QString, movement);
        QFETCH(QStringList, events);
        MapView& view = map();
        // Created before any movement so that it counts every pinchFinished emitted.
        QSignalSpy pinched(&view, &MapView::pinchFinished);
        const QGeoCoordinate before = view.centerCoordinate();
        if (movement == "centre") {
            view.setCenterCoordinate(kWangfujing);
        } else if (movement == "animated centre") {
            view.setCenterCoordinate(kWangfujing, true);
            // An animated move reports will at once; did comes only after the scheduler passes the
            // animation time.
            QCOMPARE(m_delegate.events, QStringList { "will:1" });
            m_env->scheduler().advance(MapView::kAnimationMs);
        } else if (movement == "same centre") {
            view.setCenterCoordinate(before);
            view.setZoomLevel(15);
        } else if (movement == "region") {
            view.setRegion({ kWangfujing, { 0.02, 0.02 } });
        } else if (movement == "interrupted") {
            view.setZoomLevel(17, true);
            // Stops a third of the way in, then interrupts with an immediate move.
            m_env->scheduler().advance(MapView::kAnimationMs / 3);
            view.setCenterCoordinate(kWangfujing);
            m_env->scheduler().advance(MapView::kAnimationMs);
        } else if (movement == "drag") {
            drag(view, QPointF(100, 100), QPointF(60, 40));
        } else if (movement == "tap") {
            // A press and release one point apart is a tap, not a drag, so the region must not
            // change.
            sendMouse(view, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton);
            sendMouse(view, QEvent::MouseButtonRelease, QPointF(101, 100), Qt::NoButton);
        } else if (movement == "wheel") {
            for (int turn = 0; turn < 3; ++turn)
                wheel(view, QPointF(160, 240), 1);
            QCOMPARE(m_delegate.events, QStringList { "will:0" });
            // The did callback waits until the wheel has been quiet for kWheelPauseMs.
            m_env->scheduler().advance(MapView::kWheelPauseMs);
        } else if (movement == "pinch") {
            // The two fingers start 80 points apart and end 160 apart. Doubling the spread raises
            // the zoom by one level, from 15 to 16.
            QTest::touchEvent(&view, m_touchScreen.get()).press(0, QPoint(120, 240)).press(1, QPoint(200, 240));
            QTest::touchEvent(&view, m_touchScreen.get()).move(0, QPoint(100, 240)).move(1, QPoint(220, 240));
            QTest::touchEvent(&view, m_touchScreen.get()).move(0, QPoint(80, 240)).move(1, QPoint(240, 240));
            QTest::touchEvent(&view, m_touchScreen.get()).release(0, QPoint(80, 240)).release(1, QPoint(240, 240));
            QCOMPARE(pinched.size(), 1);
            QVERIFY(std::abs(view.zoomLevel() - 16) < 1e-9);
        }
        QCOMPARE(m_delegate.events, events);
        // With no callbacks the centre must be unchanged. Otherwise the centre seen at did must
        // equal the final one, so nothing moved after the map reported it had arrived.
        if (events.isEmpty())
            QCOMPARE(view.centerCoordinate(), before);
        else
            QCOMPARE(m_delegate.centerAtDid, view.centerCoordinate());
        if (movement == "centre" || movement == "animated centre")
            QVERIFY(view.centerCoordinate().distanceTo(kWangfujing) < 0.01);
    }

    // Annotations stay on their coordinate while the map is dragged and zoomed; the last added is drawn on
    // top until another is brought to the front, and a hidden view is not drawn.
    void annotationsStayOnTheirCoordinate()
    {
        MapView& view = map();
        // Both pins sit on the same coordinate, so whichever is drawn on top decides the pixel
        // colour.
        MapAnnotation red(kWangfujing);
        MapAnnotation blue(kWangfujing);
        m_delegate.pinImages.insert(&red, solid(Qt::red));
        m_delegate.pinImages.insert(&blue, solid(Qt::blue));
        view.addAnnotations({ &red, &blue });
        // annotations() keeps insertion order, which is also the drawing order from bottom to top.
        QCOMPARE(view.annotations(), (QList<MapAnnotation*> { &red, &blue }));
        MapPinView* redView = view.viewForAnnotation(&red);
        QVERIFY(redView);

        const QPointF start = view.convertCoordinateToPoint(kWangfujing);
        QVERIFY(near(redView->frame().center(), start));
        QVERIFY(view.convertPointToCoordinate(start).distanceTo(kWangfujing) < 0.01);
        // The blue pin was added last, so it is drawn on top.
        QCOMPARE(pixelAt(view, start), QColor(Qt::blue));

        drag(view, QPointF(100, 100), QPointF(-40, 25));
        // A pin moves with the drag by exactly the drag offset.
        const QPointF dragged = start + QPointF(-40, 25);
        QVERIFY(near(redView->frame().center(), dragged));

        const QPointF cursor(90, 300);
        wheel(view, cursor, 2);
        m_env->scheduler().advance(MapView::kWheelPauseMs);
        // Two notches take the map from zoom 15 to 16.
        QCOMPARE(view.zoomLevel(), 16.0);
        // The point under the cursor stays fixed and distances from it double at one level closer.
        // A pin 10 points right of the cursor ends up 20 points right of it.
        const QPointF zoomed = cursor + (dragged - cursor) * 2;
        QVERIFY(near(redView->frame().center(), zoomed));
        QVERIFY(near(view.convertCoordinateToPoint(kWangfujing), zoomed));
        QCOMPARE(pixelAt(view, zoomed), QColor(Qt::blue));

        redView->bringToFront();
        // bringToFront moves the annotation to the end of the list, which puts it on top.
        QCOMPARE(view.annotations(), (QList<MapAnnotation*> { &blue, &red }));
        QCOMPARE(pixelAt(view, zoomed), QColor(Qt::red));
        redView->setHidden(true);
        // A hidden view is not drawn, so the blue pin beneath shows through.
        QCOMPARE(pixelAt(view, zoomed), QColor(Qt::blue));

        // Moves the pin over 1000 ms; after the scheduler passes that time, both the coordinate
        // and the view are at the target.
        view.moveAnnotation(&blue, kTiananmen, 1000);
        m_env->scheduler().advance(1000);
        QCOMPARE(blue.coordinate(), kTiananmen);
        QVERIFY(near(view.viewForAnnotation(&blue)->frame().center(), view.convertCoordinateToPoint(kTiananmen)));

        view.removeAnnotation(&red);
        // Removing an annotation also drops its view.
        QVERIFY(!view.viewForAnnotation(&red));
        {
            // Destroyed at the end of the block, and the map then no longer lists it.
            MapAnnotation passing(kTiananmen);
            view.addAnnotation(&passing);
            QCOMPARE(view.annotations().size(), 2);
        }
        QCOMPARE(view.annotations(), QList<MapAnnotation*> { &blue });
        // Owned by the map, so it goes after the map's own part when the map is destroyed.
        view.addAnnotation(new MapAnnotation(kTiananmen, &view));
    }

    // A tap on a view that can show a callout selects its annotation; a tap on the bare map closes it.
    void tapSelects()
    {
        MapView& view = map();
        MapAnnotation pin(kWangfujing);
        // The title is marked up; the test checks only the selection and that the snapshot still
        // renders with the callout open.
        pin.setTitle(QStringLiteral("<b>东单</b>"));
        m_delegate.pinImages.insert(&pin, solid(Qt::darkGreen, QSize(20, 20)));
        view.addAnnotation(&pin);
        const QPointF at = view.convertCoordinateToPoint(kWangfujing);
        // A tap exactly on the pin's point selects its annotation.
        sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(view.selectedAnnotation(), &pin);
        QVERIFY(!view.snapshot().isNull());
        sendMouse(view, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::NoButton);
        QCOMPARE(view.selectedAnnotation(), nullptr);
        // Selecting and deselecting must never move the region.
        QVERIFY(m_delegate.events.isEmpty());
    }

    // A region is fitted to the map's proportions within its zoom levels; regionThatFits tells beforehand.
    void regionsFitTheMap_data()
    {
        QTest::addColumn<double>("latitudeDelta");
        QTest::addColumn<double>("longitudeDelta");
        QTest::addColumn<double>("zoomLevel");
        // A zoom of -1 means the level is not fixed, and the spans are checked instead.
        QTest::newRow("home: 0.15 degrees") << 0.15 << 0.15 << -1.0;
        QTest::newRow("driver map: 0.001 degrees") << 0.001 << 0.001 << -1.0;
        // Asking for less than the closest zoom shows can give; the map stops at kMaxZoomLevel.
        QTest::newRow("a few metres is closer than the map goes") << 0.0002 << 0.0002 << MapView::kMaxZoomLevel;
        QTest::newRow("a continent is farther") << 60.0 << 120.0 << MapView::kMinZoomLevel;
        // The driver map frames pick-up point and driver; the two can be one point.
        QTest::newRow("one point, no span") << 0.0 << 0.0 << MapView::kMaxZoomLevel;
    }
    void regionsFitTheMap()
    {
        QFETCH(double, latitudeDelta);
        QFETCH(double, longitudeDelta);
        QFETCH(double, zoomLevel);
        MapView& view = map();
        const MapRegion asked { kTiananmen, { latitudeDelta, longitudeDelta } };
        // Asked before setRegion, so the prediction can be compared with what the map then shows.
        const MapRegion fitted = view.regionThatFits(asked);
        view.setRegion(asked);
        // Only rows with a fixed expected level compare the zoom.
        if (zoomLevel > 0)
            QCOMPARE(view.zoomLevel(), zoomLevel);
        const MapRegion shown = view.region();
        QVERIFY(shown.center.distanceTo(kTiananmen) < 0.01);
        QVERIFY(std::abs(shown.span.latitudeDelta - fitted.span.latitudeDelta) < 1e-9);
        QVERIFY(std::abs(shown.span.longitudeDelta - fitted.span.longitudeDelta) < 1e-9);
        // The map is taller than it is wide. With equal spans asked for, the longitude span is
        // kept and the latitude span can only grow.
        if (zoomLevel < 0) {
            QVERIFY(shown.span.latitudeDelta >= latitudeDelta - 1e-9);
            QVERIFY(std::abs(shown.span.longitudeDelta - longitudeDelta) < 1e-9);
        }
    }

    // A tile that cannot be fetched is plain background: never the tile of another level standing in for it,
    // and a broken answer is not kept, so the tile comes once the service mends.
    void tileErrorsLeaveTheBackground()
    {
        MapView& view = map();
        const QPointF middle(160, 240);
        // Red tiles at zoom 15 load fully, so that level has real tiles to keep.
        m_service->setTileReply(ScriptedReply::raw(pngOf(Qt::red), "image/png"));
        view.update();
        QTRY_VERIFY(!view.isLoadingTiles());
        QCOMPARE(pixelAt(view, middle), QColor(Qt::red));

        // Bytes labelled PNG that do not decode. After all requests finish, the middle must show
        // background and not the red zoom-15 tile scaled up.
        m_service->setTileReply(ScriptedReply::raw("not a picture", "image/png"));
        view.setZoomLevel(16);
        QTRY_COMPARE(m_tiles->pendingCount(), 0);
        QVERIFY(!view.isLoadingTiles());
        QCOMPARE(pixelAt(view, middle), kMapBackground);

        // The service now answers correctly, but within the retry wait the failed tile is not
        // requested again: nothing is pending after 50 ms of real time.
        m_service->setTileReply(ScriptedReply::raw(pngOf(Qt::green), "image/png"));
        view.update();
        QTest::qWait(50);
        QCOMPARE(m_tiles->pendingCount(), 0);
        // Once kRetryMs has passed on the scheduler, the next repaint requests the tile again and
        // green appears.
        m_env->scheduler().advance(MapTileLoader::kRetryMs);
        view.update();
        QTRY_VERIFY(!view.isLoadingTiles());
        QCOMPARE(pixelAt(view, middle), QColor(Qt::green));

        // The service now answers 404, yet the red tile already loaded at zoom 15 is shown at
        // once, without waiting for any reply.
        m_service->setTileReply(ScriptedReply::raw("gone", "text/plain", 404));
        view.setZoomLevel(15);
        QCOMPARE(pixelAt(view, middle), QColor(Qt::red));
    }
};

QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
