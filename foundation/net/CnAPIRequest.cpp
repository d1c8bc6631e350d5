/*
 * Carries one POST from its start by a queue to at most one outcome and then to its own deletion.
 * start() chooses the body from what was added: the raw post data when no form field or file was
 * added, URL-encoded fields when only fields were added, multipart form data when there is a file
 * part. The reply's finished signal leads to requestDone(), which sorts the reply into a failure
 * for requestWentWrong() or a parsed object for deliverSuccess(). Both set m_ended before calling
 * the receiver and then call end(), which emits ended() and schedules deletion; m_ended turns away
 * every later start, cancel or outcome.
 */
#include "foundation/net/CnAPIRequest.h"

#include "foundation/net/ServiceError.h"
#include "platform/Json.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace lantu {

namespace {

const QByteArray kContentType = QByteArrayLiteral("Content-Type");
const QByteArray kUrlEncodedType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8");

QByteArray formEncoded(const QString& text)
{
    // Everything but unreserved characters is escaped, so "x y&z" goes out as "x%20y%26z", with a
    // space as %20 and never "+".
    return QUrl::toPercentEncoding(text);
}

// Only the quote, CR and LF are escaped, which is enough that a name can neither close its quoted
// string nor begin a new header line: a"b becomes "a%22b".
QByteArray quotedName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

CnAPIRequest::CnAPIRequest(const QUrl& url, QNetworkAccessManager* manager)
    : m_request(url)
    , m_manager(manager)
    , m_timeout(this, kTimeoutMs)
{
}

CnAPIRequest* CnAPIRequest::requestWithURL(const QUrl& url, QNetworkAccessManager* manager)
{
    return new CnAPIRequest(url, manager);
}

// Disconnecting before abort() keeps the finished signal that abort() raises from reaching
// requestDone() on an object being destroyed.
CnAPIRequest::~CnAPIRequest()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void CnAPIRequest::addRequestHeader(const QByteArray& name, const QByteArray& value)
{
    m_request.setRawHeader(name, value);
}

void CnAPIRequest::appendPostData(const QByteArray& data)
{
    m_postData.append(data);
}

void CnAPIRequest::addPostValue(const QString& key, const QString& value)
{
    // Any field or file switches the request to form mode, and start() then ignores m_postData.
    m_isForm = true;
    m_postValues.append({ key, value });
}

void CnAPIRequest::addFile(
    const QString& path, const QString& fileName, const QByteArray& contentType, const QString& key)
{
    m_isForm = true;
    m_files.append(FilePart { path, fileName, contentType, key });
}

QString CnAPIRequest::formText(const QVariant& value)
{
    // For example, true gives "1" and a list gives its JSON text, while an invalid variant gives
    // an empty text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
        return QString::fromUtf8(Json::serialize(value));
    case QMetaType::Double:
    case QMetaType::Float:
        // Always plain decimal digits: a service reading "stime" or a position rejects "3e+05".
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        return QString();
    default:
        return value.toString();
    }
}

// Fields are joined in the order they were added: ("cmd","5") and ("a","x y") give
// "cmd=5&a=x%20y".
QByteArray CnAPIRequest::urlEncodedBody() const
{
    QByteArray body;
    for (const auto& [key, value] : m_postValues) {
        if (!body.isEmpty())
            body.append('&');
        body.append(formEncoded(key) + '=' + formEncoded(value));
    }
    return body;
}

// Each QFile is a child of the multipart, so deleting the multipart on a failed open also frees
// the files opened before it. On success the caller makes the reply the parent, so the files live
// as long as the upload.
QHttpMultiPart* CnAPIRequest::multipartBody(QString* failure)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [key, value] : m_postValues) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedName(key));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    for (const FilePart& file : m_files) {
        auto* device = new QFile(file.path, multipart);
        if (!device->open(QIODevice::ReadOnly)) {
            *failure = QStringLiteral("cannot read %1: %2").arg(file.path, device->errorString());
            delete multipart;
            return nullptr;
        }
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
            "form-data; name=" + quotedName(file.key) + "; filename=" + quotedName(file.fileName));
        part.setRawHeader(kContentType, file.contentType);
        part.setBodyDevice(device);
        multipart->append(part);
    }
    return multipart;
}

void CnAPIRequest::start()
{
    if (m_started || m_ended)
        return;
    m_started = true;
    QNetworkAccessManager* manager = m_manager;
    if (!m_isForm) {
        m_reply = manager->post(m_request, m_postData);
    } else if (m_files.isEmpty()) {
        // Setting the URL-encoded type here replaces any JSON content type that was set earlier
        // through addRequestHeader().
        m_request.setRawHeader(kContentType, kUrlEncodedType);
        m_reply = manager->post(m_request, urlEncodedBody());
    } else {
        QString failure;
        QHttpMultiPart* multipart = multipartBody(&failure);
        if (!multipart) {
            // Reported on the next turn of the event loop, like every other outcome, so whoever queued the
            // request has registered it before it fails.
            const Error error
                = ServiceError::transportError(ServiceError::TransportCode::FileManagement, m_requestCmd, failure);
            QMetaObject::invokeMethod(
                this, [this, error] { requestWentWrong(error); }, Qt::QueuedConnection);
            return;
        }
        m_request.setRawHeader(kContentType, "multipart/form-data; charset=utf-8; boundary=" + multipart->boundary());
        m_reply = manager->post(m_request, multipart);
        // The multipart and its files must outlive the transfer, so the reply that reads them
        // becomes their owner.
        multipart->setParent(m_reply);
    }
    connect(m_reply, &QNetworkReply::finished, this, &CnAPIRequest::requestDone);
    m_timeout.watch(m_reply);
}

// Stopping the timeout and disconnecting before abort() means no outcome reaches the receiver, and
// end() still emits ended() so the request's queue moves on.
void CnAPIRequest::cancel()
{
    if (m_ended)
        return;
    m_timeout.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    end();
}

void CnAPIRequest::requestDone()
{
    if (m_ended || !m_reply)
        return;
    m_timeout.stop();
    QNetworkReply* reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The timeout is checked first, so once it has fired it is reported as RequestTimedOut,
    // whatever status or error the reply carries.
    if (m_timeout.hasFired()) {
        requestWentWrong(ServiceError::transportError(ServiceError::TransportCode::RequestTimedOut, m_requestCmd,
            QStringLiteral("no data sent or received for %1 seconds").arg(kTimeoutMs / 1000)));
    } else if (status.isValid() && status.toInt() != 200) {
        requestWentWrong(ServiceError::serverError(status.toInt(), m_requestCmd));
    } else if (reply->error() != QNetworkReply::NoError) {
        requestWentWrong(ServiceError::transportError(
            ServiceError::transportCode(reply->error()), m_requestCmd, reply->errorString()));
    } else if (const std::optional<QVariantMap> parsed = Json::parseObject(reply->readAll())) {
        deliverSuccess(*parsed);
    } else {
        requestWentWrong(ServiceError::badReplyError(m_requestCmd));
    }
}

void CnAPIRequest::requestWentWrong(const Error& error)
{
    if (m_ended)
        return;
    m_ended = true;
    // The receiver may delete this request inside its call-back. The QPointer detects that, so
    // end() runs only on a live object. Because m_ended is already set, a cancel() made from
    // inside the call-back returns at once.
    const QPointer<CnAPIRequest> self(this);
    if (CnAPIRequestDelegate* receiver = m_cnAPIDelegate.delegate())
        receiver->cnAPIRequestDidFail(this, error);
    if (self)
        end();
}

void CnAPIRequest::deliverSuccess(const QVariantMap& reply)
{
    // No m_ended check is needed here, because the only caller, requestDone(), has already made
    // one.
    m_ended = true;
    const QPointer<CnAPIRequest> self(this);
    if (CnAPIRequestDelegate* receiver = m_cnAPIDelegate.delegate())
        receiver->cnAPIRequestDidSuccess(this, reply);
    if (self)
        end();
}

void CnAPIRequest::end()
{
    m_ended = true;
    if (m_reply) {
        // The reply may still be emitting finished(), which is why both it and this object are
        // deleted only on the next turn of the event loop.
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    Q_EMIT ended();
    deleteLater();
}

} // namespace lantu
