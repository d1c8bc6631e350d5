// Replies to the delegate's own requests, dispatched on their command. Failures of these requests show
// nothing: a crash record that was not accepted stays for the next start.

#include "app/AppDelegate.h"

#include "foundation/CityConfigHelper.h"
#include "foundation/net/ServiceCommand.h"

namespace lantu {

void AppDelegate::cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    switch (commandOf(data)) {
    case ServiceCommand::UploadCrashLog:
        m_crashLog.uploadAccepted();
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
    Q_UNUSED(error)
    Q_UNUSED(tag)
}

} // namespace lantu
