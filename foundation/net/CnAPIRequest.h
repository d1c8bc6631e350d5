#pragma once

#include "foundation/net/ReplyTimeout.h"
#include "platform/Error.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QHttpMultiPart;
class QNetworkReply;

namespace lantu {

// One HTTP POST to the service: its command number, its body (JSON, or form fields with an optional file
// part), the receiver of its outcome (the engine) and the screen or service that asked (targetDelegate).
// A queue of CnAPIHelper starts it; the outcome reaches the receiver once, on the main thread, after which
// the request ends and deletes itself on the next turn of the event loop. Anyone who keeps the pointer to
// compare a later tag holds it as a QPointer. A transfer that sends and receives nothing for 30 seconds
// fails with the transport code RequestTimedOut.
class CnAPIRequest final : public QObject
{
    Q_OBJECT

public:
    static CnAPIRequest* requestWithURL(const QUrl& url);
    ~CnAPIRequest() override;
    Q_DISABLE_COPY_MOVE(CnAPIRequest)

    QUrl url() const { return m_request.url(); }
    int requestCmd() const { return m_requestCmd; }
    void setRequestCmd(int cmd) { m_requestCmd = cmd; }
    // The receiver of the outcome: an object that implements CnAPIRequestDelegate; held without ownership.
    QObject* cnAPIDelegate() const { return m_cnAPIDelegate; }
    void setCnAPIDelegate(QObject* receiver) { m_cnAPIDelegate = receiver; }
    // Whoever asked for the command; held without ownership, read by the engine when the outcome arrives.
    QObject* targetDelegate() const { return m_targetDelegate; }
    void setTargetDelegate(QObject* target) { m_targetDelegate = target; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }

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
    // shortest form, lists and dictionaries as JSON, nothing and null as an empty text.
    static QString formText(const QVariant& value);

Q_SIGNALS:
    // The transfer is over: the outcome has been delivered, or the request was cancelled.
    void ended();

private:
    explicit CnAPIRequest(const QUrl& url);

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
    int m_requestCmd = 0;
    QPointer<QObject> m_cnAPIDelegate;
    QPointer<QObject> m_targetDelegate;
    QVariantMap m_userInfo;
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
