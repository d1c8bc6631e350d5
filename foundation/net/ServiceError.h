#pragma once

#include "foundation/net/ServiceCommand.h"
#include "platform/Error.h"

#include <QNetworkReply>
#include <QString>
#include <QVariantMap>

namespace lantu {

// The failures of service requests, and the one classification every error handler uses.
//
// Domains:
//   "CnApiErr"               the service answered with a "code" other than 0; code = that code,
//                            details = the whole reply ("cmd", "code", "msg", "result").
//   "CnErrorDomainServer"    an HTTP status other than 200; code = the status, details hold "rcmd".
//   "CnErrorDomainTransport" the transfer itself failed; code = a TransportCode, details hold "rcmd"
//                            and "description" (the network layer's text).
//   "CnErrorDomainBadReply"  a status of 200 whose body is not a JSON object; code 502, details hold
//                            "rcmd". The code lies in the network-trouble range on purpose: a garbled
//                            answer is shown like a broken connection and is never taken for success.
//
// Qt's network errors map onto the transport codes as follows (an HTTP status, when one arrived, takes
// precedence and gives "CnErrorDomainServer" instead):
//   ConnectionFailure (1)      ConnectionRefused, RemoteHostClosed, HostNotFound, TemporaryNetworkFailure,
//                              NetworkSessionFailed, BackgroundRequestNotAllowed, SslHandshakeFailed,
//                              UnknownNetwork, every proxy error except proxy authentication
//   RequestTimedOut (2)        Timeout, and the client's own 30-second silence limit
//   Authentication (3)         AuthenticationRequired, ProxyAuthenticationRequired
//   RequestCancelled (4)       OperationCanceled that the client did not cause itself
//   UnableToCreateRequest (5)  ProtocolUnknown, ProtocolInvalidOperation (a bad address)
//   InternalBuildError (6)     the request could not be built
//   CredentialsError (7)       kept for completeness; Qt reports no such failure
//   FileManagement (8)         the file of a form request is missing or unreadable
//   TooManyRedirects (9)       TooManyRedirects, InsecureRedirect
//   Unhandled (10)             every other error (ProtocolFailure, content and server errors without status)
//   Compression (11)           kept for completeness; Qt reports no such failure
class ServiceError final
{
public:
    static inline const QString kApiDomain = QStringLiteral("CnApiErr");
    static inline const QString kServerDomain = QStringLiteral("CnErrorDomainServer");
    static inline const QString kTransportDomain = QStringLiteral("CnErrorDomainTransport");
    static inline const QString kBadReplyDomain = QStringLiteral("CnErrorDomainBadReply");
    static inline const QString kRequestCommandKey = QStringLiteral("rcmd");
    static inline const QString kReplyCommandKey = QStringLiteral("cmd");
    static constexpr qint64 kBadReplyCode = 502;

    enum class TransportCode : int {
        ConnectionFailure = 1,
        RequestTimedOut = 2,
        Authentication = 3,
        RequestCancelled = 4,
        UnableToCreateRequest = 5,
        InternalBuildError = 6,
        CredentialsError = 7,
        FileManagement = 8,
        TooManyRedirects = 9,
        Unhandled = 10,
        Compression = 11,
    };

    enum class Kind {
        NetworkTrouble, // codes 1 to 11 and 400 to 600, whatever the domain
        RejectedSession, // -3 and 2001: the session token is no longer accepted
        FrozenAccount, // 1008
        Other, // any other reply code
    };

    static Error apiError(const QVariantMap& reply);
    static Error serverError(int httpStatus, ServiceCommand requestCmd);
    static Error transportError(TransportCode code, ServiceCommand requestCmd, const QString& description);
    static Error badReplyError(ServiceCommand requestCmd);
    static TransportCode transportCode(QNetworkReply::NetworkError error);

    // The class of an error decides the generic handling: the network toast, the log-out on a rejected
    // session, the frozen-account log-out. Like the service's own clients, it looks at the code alone, so a
    // reply code in a network range is network trouble too.
    static Kind kind(const Error& error);
    static bool isNetworkTrouble(const Error& error) { return kind(error) == Kind::NetworkTrouble; }
    static bool isRejectedSession(const Error& error) { return kind(error) == Kind::RejectedSession; }
    static bool isFrozenAccount(const Error& error) { return kind(error) == Kind::FrozenAccount; }

    // The command that handlers dispatch on: "cmd" of the details, which only errors made from a reply
    // carry; 0 (no command) for transport and HTTP failures, which therefore reach only generic branches.
    static ServiceCommand replyCommand(const Error& error);
    // The command that failed, whatever the kind: "cmd" of the details, otherwise "rcmd".
    static ServiceCommand failedCommand(const Error& error);

private:
    ServiceError() = delete;
};

} // namespace lantu
