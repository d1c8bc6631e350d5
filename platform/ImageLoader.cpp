/*
 * Fetches picture bytes through one QNetworkAccessManager whose disk cache lives in an images
 * folder under the app's cache path. Each loadImage() starts its own GET, watches the size while
 * data arrives and hands the handler the body, or empty bytes on any failure. The process-wide
 * loader sits in a device-tier InstanceSlot.
 */
#include "platform/ImageLoader.h"

#include "platform/AppPaths.h"
#include "platform/InstanceSlot.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace lantu {

namespace {

InstanceSlot<ImageLoader>& slot()
{
    static InstanceSlot<ImageLoader> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

ImageLoader::ImageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(QDir(AppPaths::caches()).filePath(QStringLiteral("images")));
    m_network->setCache(cache);
}

ImageLoader::~ImageLoader() = default;

ImageLoader* ImageLoader::sharedInstance()
{
    return slot().get();
}

void ImageLoader::setSharedInstance(ImageLoader* loader)
{
    slot().set(loader);
}

void ImageLoader::loadImage(const QUrl& url, QObject* context, Handler handler)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Other schemes are still answered through the scheduler after a zero delay rather than
        // inside the call, with empty bytes.
        Scheduler::instance()->singleShot(0, context, [handler] { handler(QByteArray()); });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    // PreferCache uses a cached copy when one exists, even a stale one, so a repeated icon needs
    // no network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = m_network->get(request);
    // A picture that announces or brings more than the limit is cut off at once.
    auto tooLarge = [reply] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // Checked when headers arrive and on each chunk: a declared length or buffered bytes above
        // kMaxBytes aborts the reply, which then finishes with an error and yields empty bytes.
        if (announced > kMaxBytes || reply->bytesAvailable() > kMaxBytes)
            reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, tooLarge);
    connect(reply, &QNetworkReply::readyRead, reply, tooLarge);
    // A guarded pointer: if the context is deleted before the reply finishes, the handler is never
    // called.
    const QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, handler = std::move(handler)] {
        reply->deleteLater();
        if (!guard)
            return;
        const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        if (reply->error() != QNetworkReply::NoError)
            qCDebug(lcKits) << "an image was not loaded:" << reply->error();
        // A body that grew past the limit between checks is dropped here as well.
        handler(bytes.size() > kMaxBytes ? QByteArray() : bytes);
    });
}

} // namespace lantu
