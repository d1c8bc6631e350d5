#pragma once

#include "app/MediaFetcher.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

namespace lantu {

class ChatMessage;
class MediaDownload;
class MessageRinger;
class StoreOperations;

// The voice and picture messages the driver pushes: each file is fetched into the received-media folder
// ("Receive/Audio", "Receive/Photo") under a new UUID, and only then is the message stored, pending (state
// 2) while observers hear of it and a picture gets its thumbnail beside it ("<path>_thumb"), then done. A
// file that could not be fetched at all still gives its message, failed (state 3) and without a file, so
// the conversation shows that it came. Owned by the application object, which is the sender of the
// notifications posted here; main thread only.
class MediaDownloads final : public QObject, public MediaFetcher
{
    Q_OBJECT
public:
    static constexpr QSize kLandscapeThumbnail { 80, 60 };
    static constexpr QSize kPortraitThumbnail { 60, 80 };
    static inline const QString kThumbnailSuffix = QStringLiteral("_thumb");

    MediaDownloads(StoreOperations& store, MessageRinger& ringer, QObject* parent = nullptr);
    ~MediaDownloads() override;
    Q_DISABLE_COPY_MOVE(MediaDownloads)

    // The object the notifications posted here name as their sender.
    void setNotificationSender(QObject* sender) { m_sender = sender; }

    void downloadMedia(const QVariantMap& result, const std::shared_ptr<HistroyList>& row) override;
    // Every download under way or waiting for its next attempt ends: nothing is stored, written or announced.
    void forgetPassenger() override;
    // Messages whose file is still to come, and of them those whose file is on its way right now (the others
    // wait for their next attempt).
    int pendingCount() const { return int(m_pending.size()); }
    int fetchingCount() const;

    // The picture drawn into 80 by 60 when it is wider than high, else 60 by 80, its proportions not kept; no
    // picture gives an empty (transparent) 60 by 80.
    static QImage createThumbnail(const QImage& picture);

private:
    struct Pending
    {
        QVariantMap result;
        QString mediaPath;
        std::shared_ptr<HistroyList> row;
    };

    void downloaded(MediaDownload* download, const QByteArray& body);
    void downloadFailed(MediaDownload* download);
    void storeFailed(const Pending& pending);
    std::shared_ptr<ChatMessage> storeMessage(const Pending& pending, const QString& mediaPath);
    void announce(const Pending& pending);
    static int pictureOrientation(const QString& path);

    StoreOperations& m_store;
    MessageRinger& m_ringer;
    QPointer<QObject> m_sender;
    QHash<MediaDownload*, Pending> m_pending;
};

} // namespace lantu
