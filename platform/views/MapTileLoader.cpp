/*
 * Loads map tiles over the network into an in-memory image cache. request puts a tile at the front
 * of a bounded waiting list. startWaiting then moves waiting tiles into m_running while fewer than
 * kMaxConcurrent replies are open. finished decodes each reply, stores the image or records the
 * failure time, emits a signal and starts the next waiting tile.
 */
#include "platform/views/MapTileLoader.h"

#include "platform/AppPaths.h"
#include "platform/InstanceSlot.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"
#include "platform/map/MapSettings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QUrl>

namespace lantu {

namespace {

// QCache costs are counted in kilobytes here (see finished), so this is about 96 MB of decoded
// images.
constexpr int kMemoryKilobytes = 96 * 1024;
constexpr qint64 kDiskBytes = 64 * 1024 * 1024;
// Property set on a reply that its timeout aborted, so the log can tell that abort from others.
const char* const kTimedOut = "lantuTimedOut";

InstanceSlot<MapTileLoader>& slot()
{
    static InstanceSlot<MapTileLoader> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

size_t qHash(const MapTileKey& key, size_t seed)
{
    return qHashMulti(seed, key.z, key.x, key.y, key.scale);
}

MapTileLoader::MapTileLoader(QObject* parent)
    : QObject(parent)
    , m_template(MapSettings::tileTemplate())
    , m_network(new QNetworkAccessManager(this))
    , m_images(kMemoryKilobytes)
{
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(AppPaths::caches() + QStringLiteral("/tiles"));
    cache->setMaximumCacheSize(kDiskBytes);
    m_network->setCache(cache);
}

MapTileLoader::~MapTileLoader()
{
    // Timers are cancelled and each reply disconnected before abort, so the finished handler never
    // runs into a loader that is being destroyed.
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_running)) {
        if (!reply)
            continue;
        Scheduler::instance()->cancelAll(reply);
        reply->disconnect(this);
        reply->abort();
    }
}

MapTileLoader* MapTileLoader::sharedInstance()
{
    // The default loader's network objects must go while the application still exists.
    static const bool cleanedUp = [] {
        // qAddPostRoutine runs while QCoreApplication is destroyed; the static initialiser
        // registers it once, on the first call.
        qAddPostRoutine([] { slot().resetDefault(); });
        return true;
    }();
    Q_UNUSED(cleanedUp)
    return slot().get();
}

void MapTileLoader::setSharedInstance(MapTileLoader* loader)
{
    slot().set(loader);
}

QImage MapTileLoader::tile(const MapTileKey& key)
{
    const QImage* image = m_images.object(key);
    return image ? *image : QImage();
}

bool MapTileLoader::hasFailed(const MapTileKey& key) const
{
    const auto failed = m_failedAt.constFind(key);
    // A key that failed at 10,000 ms counts as failed until 24,999 ms and can be fetched again
    // from 25,000 ms.
    return failed != m_failedAt.constEnd() && Scheduler::instance()->now() - *failed < kRetryMs;
}

void MapTileLoader::request(const MapTileKey& key)
{
    if (m_running.contains(key) || m_images.contains(key) || hasFailed(key))
        return;
    // A repeated request moves the key to the front. Trimming cuts the end, so when 256 keys
    // already wait, the one asked for longest ago is dropped.
    m_waiting.removeOne(key);
    m_waiting.prepend(key);
    if (m_waiting.size() > kMaxWaiting)
        m_waiting.resize(kMaxWaiting);
    startWaiting();
}

QString MapTileLoader::tileAddress(const MapTileKey& key) const
{
    QString address = m_template;
    address.replace(QStringLiteral("{z}"), QString::number(key.z));
    address.replace(QStringLiteral("{x}"), QString::number(key.x));
    address.replace(QStringLiteral("{y}"), QString::number(key.y));
    address.replace(QStringLiteral("{scale}"), QString::number(key.scale));
    return address;
}

void MapTileLoader::startWaiting()
{
    while (m_running.size() < kMaxConcurrent && !m_waiting.isEmpty())
        start(m_waiting.takeFirst());
}

void MapTileLoader::start(const MapTileKey& key)
{
    const QUrl url(tileAddress(key));
    // An unusable address fails at once without a request and is held back for kRetryMs like any
    // other failure.
    if (!url.isValid() || url.scheme().isEmpty()) {
        fail(key);
        return;
    }
    QNetworkRequest request(url);
    // PreferCache answers from the disk cache even when the stored answer is stale.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = m_network->get(request);
    m_running.insert(key, reply);
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
    // The timer is tied to the reply and cancelled in finished. Its abort makes the reply finish
    // with an error, which takes the failure path.
    Scheduler::instance()->singleShot(kTimeoutMs, reply, [reply] {
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
}

void MapTileLoader::finished(const MapTileKey& key, QNetworkReply* reply)
{
    // Removed from m_running first so startWaiting below can use the freed slot; deleteLater keeps
    // the reply readable for the rest of this call.
    m_running.remove(key);
    Scheduler::instance()->cancelAll(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status == 200)
        image = QImage::fromData(reply->readAll());
    if (image.isNull()) {
        // A broken answer must not come back from the disk cache next time.
        if (m_network->cache())
            m_network->cache()->remove(reply->url());
        qCDebug(lcMap) << "tile" << key.z << key.x << key.y << "failed:" << reply->error() << status
                       << (reply->property(kTimedOut).toBool() ? "timed out" : "");
        fail(key);
    } else {
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        image.setDevicePixelRatio(key.scale);
        m_failedAt.remove(key);
        // The cost is in kilobytes, at least 1: a 512 by 512 tile at 4 bytes a pixel costs 1024.
        m_images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
        Q_EMIT tileLoaded(key);
    }
    startWaiting();
}

void MapTileLoader::fail(const MapTileKey& key)
{
    m_failedAt.insert(key, Scheduler::instance()->now());
    Q_EMIT tileFailed(key);
}

} // namespace lantu
