/*
 * Fetches one file in up to three GET attempts. start makes the first attempt. Each ended attempt
 * then either emits finished with the body, schedules the next attempt after the delay for its
 * number, or, after the last, emits failed. The reply and its time-out are held only while an
 * attempt is on its way, and the destructor ends both.
 */
#include "app/MediaDownload.h"

#include "app/Logging.h"
#include "foundation/net/CnAPIHelper.h"
#include "platform/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace lantu {

namespace {

const QString kFilePath = QStringLiteral("/taxi/f/js.do");
constexpr int kStatusOk = 200;

} // namespace

MediaDownload::MediaDownload(const QString& fileId, FileType type, QObject* parent)
    : QObject(parent)
    , m_fileId(fileId)
    , m_type(type)
{
}

MediaDownload::~MediaDownload()
{
    // Disconnecting before the abort keeps the abort's finished signal from reaching attemptEnded
    // on an object being destroyed.
    m_timeout.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QUrl MediaDownload::fileUrl(const QString& fileId, FileType type)
{
    // The file id is percent-encoded so that an & or = in it cannot change the query; an id "a b"
    // as Voice ends in "?fileId=a%20b&type=2".
    return QUrl(CnAPIHelper::baseUrl(kFilePath) + QStringLiteral("?fileId=")
            + QString::fromLatin1(QUrl::toPercentEncoding(fileId)) + QStringLiteral("&type=") + QString::number(type),
        QUrl::StrictMode);
}

bool MediaDownload::isFetching() const
{
    return !m_reply.isNull();
}

void MediaDownload::start()
{
    attempt();
}

void MediaDownload::attempt()
{
    // Counted before the request, so attemptEnded sees the number of the attempt that just ended.
    ++m_attempts;
    m_reply = CnAPIHelper::networkManager()->get(QNetworkRequest(fileUrl(m_fileId, m_type)));
    m_timeout.watch(m_reply);
    connect(m_reply, &QNetworkReply::finished, this, &MediaDownload::attemptEnded);
}

void MediaDownload::attemptEnded()
{
    // The reply is cleared first so isFetching is false during the signals and the wait.
    // deleteLater keeps it readable for the rest of this call.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_timeout.stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (status == kStatusOk && !body.isEmpty()) {
        Q_EMIT finished(body);
        return;
    }
    qCInfo(lcPush) << "media download failed, attempt" << m_attempts << "status" << status << reply->error();
    // With two delays: after attempt 1, 1 > 2 fails, so it waits 5000 ms; after attempt 2 it waits
    // 30000 ms; after attempt 3, 3 > 2 holds and failed is emitted.
    if (m_attempts > int(kRetryDelaysMs.size())) {
        Q_EMIT failed();
        return;
    }
    Scheduler::instance()->singleShot(kRetryDelaysMs[m_attempts - 1], this, [this] { attempt(); });
}

} // namespace lantu
