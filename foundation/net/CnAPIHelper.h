#pragma once

#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnAPIRequestDelegate.h"
#include "foundation/net/ServiceCommand.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class QNetworkAccessManager;

namespace lantu {

class RequestQueue;

// Builds the service's HTTP requests: the command envelope {"cmd": N, "request": {...}}, the three
// addresses (signed-in JSON, public JSON, form), the signature, and the two process-wide queues. The
// builders queue the request before they return it; its outcome always comes later, on the main thread,
// to the receiver given as target. Main thread only.
//
//   signed-in JSON  http://host:port/taxi/p/js.do?token=T&idx=I&sign=S   on httpQueue
//   public JSON     http://host:port/taxi/a/js.do?sign=S                 on httpQueue
//   form            http://host:port/taxi/p/form.do?token=T&idx=I&sign=S on msgQueue (one at a time)
//
// The query values are percent-escaped, so any token reaches the service as it is. JSON requests are
// signed over their exact body, form requests over the shared form text (ServiceSettings).
class CnAPIHelper final
{
public:
    static constexpr int kRequestTimeoutMs = CnAPIRequest::kTimeoutMs;
    static inline const QString kUserPath = QStringLiteral("/taxi/p/js.do");
    static inline const QString kPublicPath = QStringLiteral("/taxi/a/js.do");
    static inline const QString kFormPath = QStringLiteral("/taxi/p/form.do");

    // The envelope; "request" is left out when there are no parameters (nothing, not an empty object).
    static QVariantMap outterRequestCmdWithDict(ServiceCommand cmd, const std::optional<QVariantMap>& dict);
    static CnAPIRequest* newBaseCnApiRequest(const QUrl& url);
    // The general queue, and the queue that runs one form request at a time in the order queued.
    static RequestQueue* httpQueue();
    static RequestQueue* msgQueue();
    // The one network access manager of the service client, owned by the application object.
    static QNetworkAccessManager* networkManager();

    static CnAPIRequest* apiCommonUserRequestParameterTarget(
        ServiceCommand cmd, const std::optional<QVariantMap>& parameter, RequestReceiver target);
    static CnAPIRequest* apiCommonPublicRequestParameterTarget(
        ServiceCommand cmd, const std::optional<QVariantMap>& parameter, RequestReceiver target);
    // Every parameter becomes a field after "cmd", in the dictionary's order; a non-empty file path adds the
    // part "file" (file name "file", type "image/jpeg", whatever it holds). A file that cannot be read fails
    // the request with the transport code FileManagement.
    static CnAPIRequest* apiFormMessageRequestParameterFileTarget(
        ServiceCommand cmd, const QVariantMap& parameter, const QString& file, RequestReceiver target);

    // "http://host:port" + path, from the settings.
    static QString baseUrl(const QString& path);

private:
    CnAPIHelper() = delete;
};

} // namespace lantu
