/*
 * Sends one GET through the shared network manager and turns its end into at most one call-back.
 * start() sends the request and arms the timeout watch, and returns early while a reply exists.
 * requestFinished() stops the watch and schedules deletion of both reply and request. It then
 * reports failure on timeout, transport error or a status other than 200, and success with the
 * parsed body otherwise. The destructor aborts a reply still in flight.
 */
#include "foundation/net/GaoDeRequest.h"

#include "foundation/net/CnAPIHelper.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "platform/Json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace lantu {

GaoDeRequest::GaoDeRequest(const QUrl& url)
    : m_request(url)
    , m_timeout(this, CnAPIHelper::kRequestTimeoutMs)
{
}

GaoDeRequest::~GaoDeRequest()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void GaoDeRequest::start()
{
    if (m_reply)
        return;
    m_reply = CnAPIHelper::networkManager()->get(m_request);
    connect(m_reply, &QNetworkReply::finished, this, &GaoDeRequest::requestFinished);
    m_timeout.watch(m_reply);
}

void GaoDeRequest::requestFinished()
{
    m_timeout.stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    deleteLater();

    // deleteLater only schedules deletion, so the reply and the members stay readable below; with
    // no asker left, nothing is reported.
    CnNetworkEngineDelegate* receiver = m_cnNetworkDelegate.delegate();
    if (!receiver)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_timeout.hasFired() || reply->error() != QNetworkReply::NoError || status.toInt() != 200) {
        receiver->cnNetworkEngineGdResultDataFailed(nullptr, QVariant());
        return;
    }
    receiver->cnNetworkEngineGdResultDataSuccess(nullptr, Json::parse(reply->readAll()).value_or(QVariant()));
}

} // namespace lantu
