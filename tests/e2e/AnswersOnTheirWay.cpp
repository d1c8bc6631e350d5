/*
 * Lists the app's requests still awaiting an answer. Each running reply that is a direct child of
 * the manager is matched against the service's deferred requests by port, method, path and decoded
 * query. A match uses up one deferred entry, so two identical running requests need two held ones
 * before neither is listed. An unmatched reply is named by its method and address, and by its
 * command number when the shared network engine holds a request with the same URL.
 */
#include "tests/e2e/AnswersOnTheirWay.h"

#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "tools/localservice/LocalHttpService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace lantu {

namespace {

// Only the five standard operations are named here; any other takes its verb from the request's
// custom verb attribute.
QByteArray methodOf(const QNetworkReply* reply)
{
    switch (reply->operation()) {
    case QNetworkAccessManager::HeadOperation:
        return QByteArrayLiteral("HEAD");
    case QNetworkAccessManager::GetOperation:
        return QByteArrayLiteral("GET");
    case QNetworkAccessManager::PutOperation:
        return QByteArrayLiteral("PUT");
    case QNetworkAccessManager::PostOperation:
        return QByteArrayLiteral("POST");
    case QNetworkAccessManager::DeleteOperation:
        return QByteArrayLiteral("DELETE");
    default:
        return reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

bool isRequestOf(const ReceivedRequest& received, const QNetworkReply* reply, quint16 port)
{
    const QUrl url = reply->url();
    // The method is compared case-insensitively. The query item lists are compared in order after
    // full decoding, so the same items in another order do not match.
    return url.port() == port && received.method.compare(methodOf(reply), Qt::CaseInsensitive) == 0
        && received.path == url.path()
        && received.query.queryItems(QUrl::FullyDecoded) == QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

QString described(const QNetworkReply* reply)
{
    QString name = QString::fromLatin1(methodOf(reply)) + QLatin1Char(' ') + reply->url().toDisplayString();
    if (const CnNetworkEngine* engine = CnNetworkEngine::sharedInstance()) {
        // The first engine request with an equal URL names the command. Without an engine or a
        // match, only the method and address are given.
        for (const CnAPIRequest* request : engine->requestArray()) {
            if (request->url() == reply->url())
                return QStringLiteral("command %1, %2").arg(commandNumber(request->requestCmd())).arg(name);
        }
    }
    return name;
}

} // namespace

AnswersOnTheirWay::AnswersOnTheirWay(QNetworkAccessManager* manager, const LocalHttpService& service)
    : m_manager(manager)
    , m_service(service)
{
}

QStringList AnswersOnTheirWay::requests() const
{
    if (!m_manager)
        return {};
    // This is a working copy, so erasing a match consumes that hold for this call alone.
    QList<ReceivedRequest> deferred = m_service.deferred();
    QStringList awaited;
    for (const QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        // Finished or aborted replies are no longer awaited.
        if (!reply->isRunning())
            continue;
        const auto held = std::find_if(deferred.begin(), deferred.end(),
            [&](const ReceivedRequest& received) { return isRequestOf(received, reply, m_service.port()); });
        if (held != deferred.end())
            deferred.erase(held);
        else
            awaited.append(described(reply));
    }
    return awaited;
}

} // namespace lantu
