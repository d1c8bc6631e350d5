#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"
#include "foundation/net/ReplyTimeout.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

namespace lantu {

// One GET to the outside reverse-geocoding web service. Its asker (cnNetworkDelegate) is held without
// ownership and hears exactly one of
// cnNetworkEngineGdResultDataSuccess (status 200; the parsed JSON, nothing when the body is not JSON) or
// cnNetworkEngineGdResultDataFailed (a transport failure, 30 seconds of silence, or any other status),
// on the main thread. The request deletes itself after its outcome. Made and started by CnNetworkEngine.
class GaoDeRequest final : public QObject
{
    Q_OBJECT

public:
    explicit GaoDeRequest(const QUrl& url);
    ~GaoDeRequest() override;
    Q_DISABLE_COPY_MOVE(GaoDeRequest)

    QUrl url() const { return m_request.url(); }
    const EngineAsker& cnNetworkDelegate() const { return m_cnNetworkDelegate; }
    void setCnNetworkDelegate(EngineAsker delegate) { m_cnNetworkDelegate = std::move(delegate); }

    void start();

private:
    void requestFinished();

    QNetworkRequest m_request;
    EngineAsker m_cnNetworkDelegate;
    QPointer<QNetworkReply> m_reply;
    ReplyTimeout m_timeout;
};

} // namespace lantu
