#pragma once

#include "foundation/net/ReplyTimeout.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>

class QNetworkReply;

namespace lantu {

// One file of a pushed voice or picture message, fetched from the service's file path. An attempt counts
// only when the service answers with status 200 and a body; one that fails, or sends and receives nothing for
// 60 seconds, is made again after 5 and then 30 seconds. Made and owned by the media downloads; main thread
// only.
class MediaDownload final : public QObject
{
    Q_OBJECT
public:
    // The file kinds as the file path names them.
    enum FileType { Picture = 1, Voice = 2 };
    static constexpr qint64 kTimeoutMs = 60000;
    static constexpr std::array<qint64, 2> kRetryDelaysMs { 5000, 30000 };

    MediaDownload(const QString& fileId, FileType type, QObject* parent = nullptr);
    ~MediaDownload() override;
    Q_DISABLE_COPY_MOVE(MediaDownload)

    // http://host:port/taxi/f/js.do?fileId=...&type=... on the API host, the file id percent-escaped.
    static QUrl fileUrl(const QString& fileId, FileType type);

    void start();
    int attempts() const { return m_attempts; }
    // An attempt is on its way (not waiting for its next one).
    bool isFetching() const;

Q_SIGNALS:
    void finished(const QByteArray& body);
    // Every attempt failed.
    void failed();

private:
    void attempt();
    void attemptEnded();

    QString m_fileId;
    FileType m_type;
    int m_attempts = 0;
    QPointer<QNetworkReply> m_reply;
    // The time-out's tasks belong to this object alone, as it cancels all of its owner's tasks.
    QObject m_timeoutOwner;
    ReplyTimeout m_timeout { &m_timeoutOwner, kTimeoutMs };
};

} // namespace lantu
