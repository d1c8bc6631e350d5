/*
 * Fetches the file of each pushed voice or picture message before storing the message.
 * downloadMedia starts one MediaDownload and keeps its Pending (the pushed result, the path to
 * write, the conversation row) in m_pending, keyed by the download. On success the body is
 * written, the message is stored with that path, announced, given a picture's orientation and
 * saved as done. A failed fetch or write stores it failed without a path. Each ending first takes
 * its entry out of m_pending; forgetPassenger empties the map and deletes the downloads, so none
 * of them ends this way.
 */
#include "app/MediaDownloads.h"

#include "app/AppNotifications.h"
#include "app/Logging.h"
#include "app/MediaDownload.h"
#include "app/MessageRinger.h"
#include "app/PushMessages.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "platform/NotificationCenter.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace lantu {

namespace {

int messageType(const QVariantMap& result)
{
    return int(PushMessages::integerValue(result.value(QStringLiteral("type"))));
}

// The service's id of the message's file.
QString fileIdOf(const QVariantMap& result)
{
    // A picture's file id is under "img"; any other type's is under "snd".
    const bool picture = messageType(result) == ChatMessage::TypePicture;
    return result.value(picture ? QStringLiteral("img") : QStringLiteral("snd")).toString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile replaces path only on commit, so a short or failed write leaves no file there; a
    // short write counts as a failure.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool writePng(const QString& path, const QImage& image)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

MediaDownloads::MediaDownloads(StoreOperations& store, MessageRinger& ringer, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_ringer(ringer)
{
}

MediaDownloads::~MediaDownloads() = default;

int MediaDownloads::fetchingCount() const
{
    // Counts over every pending entry, both those on their way and those waiting for a retry.
    const QList<MediaDownload*> downloads = m_pending.keys();
    return int(
        std::count_if(downloads.begin(), downloads.end(), [](const MediaDownload* d) { return d->isFetching(); }));
}

void MediaDownloads::downloadMedia(const QVariantMap& result, const std::shared_ptr<HistroyList>& row)
{
    const int type = messageType(result);
    // With no row, or a type other than voice or picture, nothing is fetched or stored.
    if (!row || (type != ChatMessage::TypeVoice && type != ChatMessage::TypePicture))
        return;
    const bool picture = type == ChatMessage::TypePicture;
    // The file's name is a new UUID, never anything the service sent.
    const QString folder = picture ? CnHelper::getReceivedImageFolder() : CnHelper::getReceivedAudioFolder();
    const QString path = folder + QLatin1Char('/') + CnHelper::stringWithUUID();
    auto* download = new MediaDownload(fileIdOf(result), picture ? MediaDownload::Picture : MediaDownload::Voice, this);
    // The entry is in place before start, so whichever signal comes finds it.
    m_pending.insert(download, Pending { result, path, row });
    connect(download, &MediaDownload::finished, this,
        [this, download](const QByteArray& body) { downloaded(download, body); });
    connect(download, &MediaDownload::failed, this, [this, download] { downloadFailed(download); });
    download->start();
}

// A download's destructor aborts its request and cancels its next attempt.
void MediaDownloads::forgetPassenger()
{
    const QList<MediaDownload*> downloads = m_pending.keys();
    m_pending.clear();
    qDeleteAll(downloads);
}

void MediaDownloads::downloaded(MediaDownload* download, const QByteArray& body)
{
    // take removes the entry; deleteLater is used because this runs inside the download's own
    // signal.
    const Pending pending = m_pending.take(download);
    download->deleteLater();
    if (!writeFile(pending.mediaPath, body)) {
        qCWarning(lcPush) << "received media file could not be written";
        storeFailed(pending);
        return;
    }
    // The stored message is null when the order is gone.
    const std::shared_ptr<ChatMessage> message = storeMessage(pending, pending.mediaPath);
    if (!message) {
        // Its order went meanwhile; the file would belong to nothing.
        QFile::remove(pending.mediaPath);
        return;
    }
    // Observers hear of the message before its thumbnail exists and before it is saved as done.
    announce(pending);
    if (message->msgtype() == ChatMessage::TypePicture)
        message->setAdditionalinfo(pictureOrientation(pending.mediaPath));
    message->setState(ChatMessage::StateDone);
    m_store.managedObjectContext()->save();
}

void MediaDownloads::downloadFailed(MediaDownload* download)
{
    const Pending pending = m_pending.take(download);
    download->deleteLater();
    qCWarning(lcPush) << "media of a pushed message could not be fetched; stored as failed";
    storeFailed(pending);
}

void MediaDownloads::storeFailed(const Pending& pending)
{
    // Stored without a path; when the message cannot be stored, nothing is saved or announced.
    const std::shared_ptr<ChatMessage> message = storeMessage(pending, QString());
    if (!message)
        return;
    message->setState(ChatMessage::StateFailed);
    // Saved before observers hear of it, unlike the success path.
    m_store.managedObjectContext()->save();
    announce(pending);
}

std::shared_ptr<ChatMessage> MediaDownloads::storeMessage(const Pending& pending, const QString& mediaPath)
{
    const int type = messageType(pending.result);
    const qint64 voiceLength = PushMessages::integerValue(pending.result.value(QStringLiteral("length")));
    // The content is the file id; a voice's "length" becomes its additional info. "upt" is divided
    // by 1000, so 2500 gives 2.5.
    return m_store.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive({
        .content = fileIdOf(pending.result),
        .side = ChatMessage::SideDriver,
        .type = type,
        .mediaPath = mediaPath,
        .additionalInfo = type == ChatMessage::TypeVoice ? voiceLength : 0,
        .upTime = pending.result.value(QStringLiteral("upt")).toDouble() / 1000.0,
        .item = pending.row,
        .isReceive = true,
    });
}

void MediaDownloads::announce(const Pending& pending)
{
    // m_sender may be null when it was never set or is gone.
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kTCPDataReceived, m_sender, pending.result);
    m_ringer.ringForMessageIn();
}

// Writes the picture's thumbnail beside it; 2 for a picture wider than high, otherwise (also when it cannot
// be read) 1.
int MediaDownloads::pictureOrientation(const QString& path)
{
    // An unreadable file gives a null image of size 0 by 0, so 0 > 0 is false and the result is 1.
    const QImage picture(path);
    if (!writePng(path + kThumbnailSuffix, createThumbnail(picture)))
        qCWarning(lcPush) << "thumbnail of a received picture could not be written";
    // An 800 by 600 picture gets an 80 by 60 thumbnail and returns 2; 600 by 800 or a 500 by 500
    // square gets 60 by 80 and returns 1.
    return picture.width() > picture.height() ? 2 : 1;
}

QImage MediaDownloads::createThumbnail(const QImage& picture)
{
    // A square picture takes the portrait size.
    const QSize size = picture.width() > picture.height() ? kLandscapeThumbnail : kPortraitThumbnail;
    if (!picture.isNull())
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Premultiplied ARGB filled transparent, so the thumbnail file is still written for a picture
    // that cannot be read.
    QImage empty(size, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    return empty;
}

} // namespace lantu
