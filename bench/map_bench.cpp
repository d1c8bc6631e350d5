// The map view's redraw after a pan, with every tile already fetched and decoded, beside a plain QPainter
// fill of an image of the same size: at a whole zoom level (tiles drawn as they are) and between two levels
// (tiles scaled). Prints each redraw's time over the fill's at the end; a redraw should fit in one frame at
// 60 Hz (16.7 ms). The view is phone sized, 320 x 480 points at two pixels per point.

#include "bench/TimesReporter.h"
#include "platform/AppPaths.h"
#include "platform/AppSettings.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/MapSettings.h"
#include "platform/views/MapView.h"
#include "tools/localservice/LocalHttpService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace lantu;

namespace {

const QSize kViewSize(320, 480);
constexpr double kPixelRatio = 2;
// Far enough to move the picture, near enough to stay on tiles that were fetched beforehand.
constexpr double kPanPoints = 24;

QImage target()
{
    QImage image(kViewSize * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPixelRatio);
    return image;
}

// A map over Wangfujing whose tiles, for the view and the pans, come from an in-process local test service
// and are loaded before timing starts.
class Fixture final
{
public:
    Fixture()
    {
        AppPaths::setRoot(m_root.path());
        const quint16 port = m_service.listen();
        AppSettings::setOverride(MapSettings::kTilesKey,
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
        m_tiles = std::make_unique<MapTileLoader>();
        MapTileLoader::setSharedInstance(m_tiles.get());
        m_map = std::make_unique<MapView>();
        m_map->resize(kViewSize);
        m_center = CoordinateConversion::wgs84ToMap(QGeoCoordinate(39.9135, 116.4108)).value();
    }

    MapView& mapAt(double zoomLevel)
    {
        m_map->setZoomLevel(zoomLevel);
        for (const double dx : { -kPanPoints, kPanPoints, 0.0 }) {
            m_map->setCenterCoordinate(m_center);
            pan(dx);
            QImage image = target();
            m_map->render(&image);
            QElapsedTimer waited;
            waited.start();
            while (m_map->isLoadingTiles() && waited.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        m_map->setCenterCoordinate(m_center);
        return *m_map;
    }

    void pan(double dx)
    {
        const QPointF middle(kViewSize.width() / 2.0, kViewSize.height() / 2.0);
        m_map->setCenterCoordinate(m_map->convertPointToCoordinate(middle + QPointF(dx, 0)));
    }

private:
    QTemporaryDir m_root;
    LocalHttpService m_service;
    std::unique_ptr<MapTileLoader> m_tiles;
    std::unique_ptr<MapView> m_map;
    QGeoCoordinate m_center;
};

// Made on first use and dropped before the application, which its widgets and sockets need.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void redrawAfterPan(benchmark::State& state, double zoomLevel)
{
    MapView& map = fixture().mapAt(zoomLevel);
    QImage image = target();
    double direction = 1;
    for (auto _ : state) {
        fixture().pan(direction * kPanPoints);
        direction = -direction;
        map.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (map.isLoadingTiles())
        state.SkipWithError("tiles were fetched while timing");
}

void BM_Redraw_Map(benchmark::State& state)
{
    redrawAfterPan(state, 15);
}

void BM_RedrawScaled_Map(benchmark::State& state)
{
    redrawAfterPan(state, 15.5);
}

void BM_Fill_Plain(benchmark::State& state)
{
    QImage image = target();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(), kViewSize), QColor(0xee, 0xea, 0xe2));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Prints the usual table, then each redraw's time over the plain fill's.
void printRatios(const TimesReporter::Times& times)
{
    const auto fill = times.find("BM_Fill_Plain");
    if (fill == times.end() || fill->second <= 0)
        return;
    std::printf("\nmap redraw after a pan / plain fill of %dx%d pixels (ms per redraw):\n",
        kViewSize.width() * int(kPixelRatio), kViewSize.height() * int(kPixelRatio));
    for (const auto& [name, seconds] : times) {
        if (name.find("_Map") == std::string::npos)
            continue;
        std::printf("  %-14s %8.3f  fill %8.3f  %7.1fx  %s one 60 Hz frame\n", name.substr(3).c_str(), seconds * 1e3,
            fill->second * 1e3, seconds / fill->second, seconds * 1e3 <= 1000.0 / 60 ? "within" : "over");
    }
}

} // namespace

BENCHMARK(BM_Redraw_Map)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawScaled_Map)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fill_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Two pixels per point, so that the map asks for and draws tiles of twice the pixels.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_fixture.reset();
    benchmark::Shutdown();
    return 0;
}
