/*
 * Builds Error values for each failure domain, maps Qt network errors to transport codes and sorts
 * every error by its code. Errors that did not come from a reply record the sent command under
 * "rcmd", so failedCommand still finds it when "cmd" is absent.
 */
#include "foundation/net/ServiceError.h"

namespace lantu {

namespace {

// Only the request's command number goes in the details; the transport error then adds its
// description.
QVariantMap commandDetails(ServiceCommand requestCmd)
{
    return QVariantMap { { ServiceError::kRequestCommandKey, commandNumber(requestCmd) } };
}

} // namespace

Error ServiceError::apiError(const QVariantMap& reply)
{
    // A reply without "code" gives 0, which kind() classes as Other.
    return Error { kApiDomain, reply.value(QStringLiteral("code")).toLongLong(), reply };
}

Error ServiceError::serverError(int httpStatus, ServiceCommand requestCmd)
{
    return Error { kServerDomain, httpStatus, commandDetails(requestCmd) };
}

Error ServiceError::transportError(TransportCode code, ServiceCommand requestCmd, const QString& description)
{
    QVariantMap details = commandDetails(requestCmd);
    details.insert(QStringLiteral("description"), description);
    // The numeric value of the enum is stored, so HTTP statuses and transport codes share the code
    // field.
    return Error { kTransportDomain, static_cast<int>(code), details };
}

Error ServiceError::badReplyError(ServiceCommand requestCmd)
{
    return Error { kBadReplyDomain, kBadReplyCode, commandDetails(requestCmd) };
}

ServiceError::TransportCode ServiceError::transportCode(QNetworkReply::NetworkError error)
{
    // Errors not listed fall through to Unhandled. Proxy authentication maps to Authentication,
    // not ConnectionFailure.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return TransportCode::ConnectionFailure;
    case QNetworkReply::TimeoutError:
        return TransportCode::RequestTimedOut;
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return TransportCode::Authentication;
    case QNetworkReply::OperationCanceledError:
        return TransportCode::RequestCancelled;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return TransportCode::UnableToCreateRequest;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return TransportCode::TooManyRedirects;
    default:
        return TransportCode::Unhandled;
    }
}

ServiceError::Kind ServiceError::kind(const Error& error)
{
    const qint64 code = error.code;
    // The domain is ignored. For example, an HTTP 404 and a transport code 2 are both
    // NetworkTrouble, and so is an API reply with code 500.
    if ((code >= 1 && code <= 11) || (code >= 400 && code <= 600))
        return Kind::NetworkTrouble;
    // Checked after the network ranges, so a value in both would be NetworkTrouble; -3, 2001 and
    // 1008 lie in none.
    if (code == -3 || code == 2001)
        return Kind::RejectedSession;
    if (code == 1008)
        return Kind::FrozenAccount;
    return Kind::Other;
}

ServiceCommand ServiceError::replyCommand(const Error& error)
{
    return commandOf(error.userInfo);
}

ServiceCommand ServiceError::failedCommand(const Error& error)
{
    // A reply's own "cmd" wins over the command that was sent.
    const auto cmd = error.userInfo.constFind(kReplyCommandKey);
    if (cmd != error.userInfo.constEnd())
        return static_cast<ServiceCommand>(cmd->toInt());
    // Without either key the result is 0, which names no command.
    return static_cast<ServiceCommand>(error.userInfo.value(kRequestCommandKey).toInt());
}

} // namespace lantu
