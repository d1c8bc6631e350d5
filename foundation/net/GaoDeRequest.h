#pragma once

#include "foundation/net/ReplyTimeout.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

namespace lantu {

// One GET to the outside reverse-geocoding web service. Its asker (cnNetworkDelegate, a QObject that also
// derives from CnNetworkEngineDelegate) is held as a QPointer and hears exactly one of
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
    QObject* cnNetworkDelegate() const { return m_cnNetworkDelegate; }
    void setCnNetworkDelegate(QObject* delegate) { m_cnNetworkDelegate = delegate; }

    void start();

private:
    void requestFinished();

    QNetworkRequest m_request;
    QPointer<QObject> m_cnNetworkDelegate;
    QPointer<QNetworkReply> m_reply;
    ReplyTimeout m_timeout;
};

} // namespace lantu
