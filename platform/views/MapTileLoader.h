#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace lantu {

// One square map tile: zoom level, column, row and the pixels per point it is drawn at.
struct MapTileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    int scale = 1;

    friend bool operator==(const MapTileKey& a, const MapTileKey& b) = default;
};
size_t qHash(const MapTileKey& key, size_t seed = 0);

// Fetches the map's tiles from the tile address of the setting "map/tiles" (read when the loader is made)
// through QNetworkAccessManager, keeps the answers in a QNetworkDiskCache in the app's cache folder, and
// keeps the decoded images in memory, so that a tile is fetched and decoded once and drawn many times. At
// most kMaxConcurrent tiles are under way; the tile asked for last goes first, and the oldest waiting
// requests are dropped when too many wait. A tile that cannot be fetched or decoded counts as failed for
// kRetryMs (asking again meanwhile does nothing) and its answer is not kept. Tile addresses may carry a
// key, so none is ever written to the log. One loader serves every map view; main thread only.
class MapTileLoader final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxConcurrent = 6;
    static constexpr int kMaxWaiting = 256;
    static constexpr qint64 kRetryMs = 15'000;
    static constexpr qint64 kTimeoutMs = 30'000;

    explicit MapTileLoader(QObject* parent = nullptr);
    ~MapTileLoader() override;
    Q_DISABLE_COPY_MOVE(MapTileLoader)

    static MapTileLoader* sharedInstance();
    static void setSharedInstance(MapTileLoader* loader);

    // The decoded tile (its device pixel ratio is the key's scale), or a null image while it is not loaded.
    QImage tile(const MapTileKey& key);
    bool hasFailed(const MapTileKey& key) const;
    // Fetches the tile unless it is loaded, under way or failed recently.
    void request(const MapTileKey& key);
    // Tiles under way or waiting.
    int pendingCount() const { return static_cast<int>(m_running.size() + m_waiting.size()); }
    QString tileAddress(const MapTileKey& key) const;

Q_SIGNALS:
    void tileLoaded(const MapTileKey& key);
    void tileFailed(const MapTileKey& key);

private:
    void startWaiting();
    void start(const MapTileKey& key);
    void finished(const MapTileKey& key, QNetworkReply* reply);
    void fail(const MapTileKey& key);

    QString m_template;
    QNetworkAccessManager* m_network;
    QCache<MapTileKey, QImage> m_images;
    QHash<MapTileKey, QPointer<QNetworkReply>> m_running;
    QList<MapTileKey> m_waiting;
    QHash<MapTileKey, qint64> m_failedAt;
};

} // namespace lantu
