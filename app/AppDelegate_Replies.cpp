// Replies to the delegate's own requests, dispatched on their command. Failures of these requests show
// nothing: a crash record that was not accepted stays for the next start. The wallet sign-in (10044) is
// answered in AppDelegate_Urls.cpp, its failures by the command that failed, so that network trouble too
// takes its HUD away.

#include "app/AppDelegate.h"

#include "foundation/CityConfigHelper.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"

namespace lantu {

void AppDelegate::cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    switch (commandOf(data)) {
    case ServiceCommand::UploadCrashLog:
        m_crashLog.uploadAccepted();
        break;
    case ServiceCommand::AliWalletCallbackLogin:
        aliWalletCallbackLoginReceived(data.value(QStringLiteral("result")).toMap());
        break;
    case ServiceCommand::GetCityConfig:
        CityConfigHelper::setCityConfigArray(
            data.value(QStringLiteral("result")).toMap().value(QStringLiteral("cityinfo")));
        break;
    default:
        break;
    }
}

void AppDelegate::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    if (ServiceError::failedCommand(error) == ServiceCommand::AliWalletCallbackLogin)
        aliWalletCallbackLoginFailed(error);
}

} // namespace lantu
