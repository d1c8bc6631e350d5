#pragma once

#include "foundation/net/CnAPIRequestDelegate.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "foundation/net/ReplyTimeout.h"
#include "foundation/net/ServiceCommand.h"
#include "platform/Error.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace lantu {

// One HTTP POST to the service: its command number, its body (JSON, or form fields with an optional file
// part), the receiver of its outcome (the engine) and the screen or service that asked (targetDelegate).
// A queue of CnAPIHelper starts it; the outcome reaches the receiver once, on the main thread, after which
// the request ends and deletes itself on the next turn of the event loop. Anyone who keeps the pointer to
// compare a later tag holds it as a QPointer. A transfer that sends and receives nothing for kTimeoutMs
// fails with the transport code RequestTimedOut.
class CnAPIRequest final : public QObject
{
    Q_OBJECT

public:
    // A transfer that sends and receives nothing for this long fails.
    static constexpr int kTimeoutMs = 30000;

    // The request goes out through the given network access manager, which must outlive it.
    static CnAPIRequest* requestWithURL(const QUrl& url, QNetworkAccessManager* manager);
    ~CnAPIRequest() override;
    Q_DISABLE_COPY_MOVE(CnAPIRequest)

    QUrl url() const { return m_request.url(); }
    ServiceCommand requestCmd() const { return m_requestCmd; }
    void setRequestCmd(ServiceCommand cmd) { m_requestCmd = cmd; }
    // The receiver of the outcome (the engine); held without ownership.
    const RequestReceiver& cnAPIDelegate() const { return m_cnAPIDelegate; }
    void setCnAPIDelegate(RequestReceiver receiver) { m_cnAPIDelegate = std::move(receiver); }
    // Whoever asked for the command; held without ownership, read by the engine when the outcome arrives.
    const EngineAsker& targetDelegate() const { return m_targetDelegate; }
    void setTargetDelegate(EngineAsker target) { m_targetDelegate = std::move(target); }
    const QVariantMap& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }
    // The passenger's session the request was asked in (CnLoginInfo::sessionSerial).
    quint64 session() const { return m_session; }
    void setSession(quint64 session) { m_session = session; }

    void addRequestHeader(const QByteArray& name, const QByteArray& value);
    void appendPostData(const QByteArray& data);
    // Form fields and a file part turn the request into a form: URL-encoded without a file, multipart
    // form data with one; either replaces a JSON content type.
    void addPostValue(const QString& key, const QString& value);
    void addFile(const QString& path, const QString& fileName, const QByteArray& contentType, const QString& key);

    // Starts the transfer; called by the request's queue.
    void start();
    // Stops the transfer without any outcome; the request then ends and deletes itself.
    void cancel();

    // A parameter value as a form field's text: texts as they are, booleans "1"/"0", numbers in their
    // shortest form as plain decimals (never with an exponent), lists and dictionaries as JSON, nothing and
    // null as an empty text.
    static QString formText(const QVariant& value);

Q_SIGNALS:
    // The transfer is over: the outcome has been delivered, or the request was cancelled.
    void ended();

private:
    CnAPIRequest(const QUrl& url, QNetworkAccessManager* manager);

    struct FilePart
    {
        QString path;
        QString fileName;
        QByteArray contentType;
        QString key;
    };

    QByteArray urlEncodedBody() const;
    QHttpMultiPart* multipartBody(QString* failure);
    void requestDone();
    void requestWentWrong(const Error& error);
    void deliverSuccess(const QVariantMap& reply);
    void end();

    QNetworkRequest m_request;
    QPointer<QNetworkAccessManager> m_manager;
    ServiceCommand m_requestCmd {};
    RequestReceiver m_cnAPIDelegate;
    EngineAsker m_targetDelegate;
    QVariantMap m_userInfo;
    quint64 m_session = 0;
    QByteArray m_postData;
    QList<QPair<QString, QString>> m_postValues;
    QList<FilePart> m_files;
    bool m_isForm = false;
    bool m_started = false;
    bool m_ended = false;
    QPointer<QNetworkReply> m_reply;
    ReplyTimeout m_timeout;
};

} // namespace lantu
