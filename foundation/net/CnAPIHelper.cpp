/*
 * Builds the service's requests and puts them on their queues. A JSON command goes through
 * jsonRequest: the body is the envelope from outterRequestCmdWithDict, the sign is made over those
 * bytes, and the URL is either the user path, carrying the passenger's token and idx, or the
 * public path. These requests go on httpQueue. A form message with an optional JPEG file is signed
 * over ServiceSettings::formSignText instead of its body, always uses the signed-in URL and goes
 * on msgQueue. Each queue is created on first use as a child of the application object, and
 * created again if that one was destroyed.
 */
#include "foundation/net/CnAPIHelper.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/RequestQueue.h"
#include "foundation/net/RequestSign.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppNetwork.h"
#include "platform/Json.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace lantu {

namespace {

const QString kFilePartName = QStringLiteral("file");
const QByteArray kFilePartType = QByteArrayLiteral("image/jpeg");

// Everything except unreserved characters is percent-encoded, so a "+", "&" or "=" in a token or
// sign stays inside its own query value.
QString escaped(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl signedInUrl(const QString& path, const QByteArray& sign)
{
    const CnLoginInfo* account = CnLoginInfo::instance();
    // The token and idx are read at the moment the URL is built, so the request keeps the account
    // values of that moment.
    return QUrl(CnAPIHelper::baseUrl(path) + QStringLiteral("?token=") + escaped(account->token())
            + QStringLiteral("&idx=") + QString::number(account->idxValue()) + QStringLiteral("&sign=")
            + escaped(QString::fromLatin1(sign)),
        QUrl::StrictMode);
}

QUrl publicUrl(const QByteArray& sign)
{
    return QUrl(
        CnAPIHelper::baseUrl(CnAPIHelper::kPublicPath) + QStringLiteral("?sign=") + escaped(QString::fromLatin1(sign)),
        QUrl::StrictMode);
}

CnAPIRequest* jsonRequest(
    ServiceCommand cmd, const std::optional<QVariantMap>& parameter, RequestReceiver target, bool signedIn)
{
    // The sign is taken over these exact bytes, which are then posted unchanged. Any change to the
    // body after this line would no longer match the sign.
    const QByteArray body = Json::serialize(CnAPIHelper::outterRequestCmdWithDict(cmd, parameter));
    const QByteArray sign = makeRequestSign(body);
    CnAPIRequest* request
        = CnAPIHelper::newBaseCnApiRequest(signedIn ? signedInUrl(CnAPIHelper::kUserPath, sign) : publicUrl(sign));
    request->setRequestCmd(cmd);
    request->appendPostData(body);
    request->setCnAPIDelegate(target);
    CnAPIHelper::httpQueue()->addOperation(request);
    return request;
}

} // namespace

QVariantMap CnAPIHelper::outterRequestCmdWithDict(ServiceCommand cmd, const std::optional<QVariantMap>& dict)
{
    // Without a parameter the envelope holds only "cmd". With one it holds "cmd" plus "request",
    // the whole map nested under that key.
    QVariantMap envelope { { QStringLiteral("cmd"), commandNumber(cmd) } };
    if (dict)
        envelope.insert(QStringLiteral("request"), *dict);
    return envelope;
}

CnAPIRequest* CnAPIHelper::newBaseCnApiRequest(const QUrl& url)
{
    CnAPIRequest* request = CnAPIRequest::requestWithURL(url, networkManager());
    request->addRequestHeader("Content-Type", "application/json");
    return request;
}

RequestQueue* CnAPIHelper::httpQueue()
{
    static QPointer<RequestQueue> queue;
    // The QPointer becomes null once the queue is destroyed, so a later call makes a new queue
    // rather than returning a dangling one.
    if (!queue)
        queue = new RequestQueue(0, QCoreApplication::instance());
    return queue;
}

RequestQueue* CnAPIHelper::msgQueue()
{
    static QPointer<RequestQueue> queue;
    if (!queue)
        queue = new RequestQueue(1, QCoreApplication::instance());
    return queue;
}

QNetworkAccessManager* CnAPIHelper::networkManager()
{
    return AppNetwork::manager();
}

CnAPIRequest* CnAPIHelper::apiCommonUserRequestParameterTarget(
    ServiceCommand cmd, const std::optional<QVariantMap>& parameter, RequestReceiver target)
{
    return jsonRequest(cmd, parameter, target, true);
}

CnAPIRequest* CnAPIHelper::apiCommonPublicRequestParameterTarget(
    ServiceCommand cmd, const std::optional<QVariantMap>& parameter, RequestReceiver target)
{
    return jsonRequest(cmd, parameter, target, false);
}

CnAPIRequest* CnAPIHelper::apiFormMessageRequestParameterFileTarget(
    ServiceCommand cmd, const QVariantMap& parameter, const QString& file, RequestReceiver target)
{
    CnAPIRequest* request
        = newBaseCnApiRequest(signedInUrl(kFormPath, makeRequestSign(ServiceSettings::formSignText())));
    request->setRequestCmd(cmd);
    request->addPostValue(QStringLiteral("cmd"), QString::number(commandNumber(cmd)));
    for (auto it = parameter.constBegin(); it != parameter.constEnd(); ++it)
        request->addPostValue(it.key(), CnAPIRequest::formText(it.value()));
    // An empty path adds no file part, and the message is sent with only its text fields.
    if (!file.isEmpty())
        request->addFile(file, kFilePartName, kFilePartType, kFilePartName);
    request->setCnAPIDelegate(target);
    msgQueue()->addOperation(request);
    return request;
}

QString CnAPIHelper::baseUrl(const QString& path)
{
    // The result is plain http: the host and port come from ServiceSettings, and the path is
    // appended as given.
    return QStringLiteral("http://%1:%2%3").arg(ServiceSettings::apiHost(), ServiceSettings::apiPort(), path);
}

} // namespace lantu
