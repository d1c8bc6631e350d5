#include "platform/MessengerClient.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<MessengerClient>& slot()
{
    static InstanceSlot<MessengerClient> instance;
    return instance;
}

} // namespace

void MessengerClient::registerApp(const QString& appId)
{
    m_appId = appId;
    record(appId.isEmpty() ? QStringLiteral("registerApp (empty)") : QStringLiteral("registerApp"));
}

bool MessengerClient::handleOpenURLDelegate(const QUrl& url, MessengerClientDelegate* delegate)
{
    Q_UNUSED(delegate)
    record(QStringLiteral("handleOpenURL"));
    return !m_appId.isEmpty() && url.scheme().compare(m_appId, Qt::CaseInsensitive) == 0;
}

MessengerClient* MessengerClient::instance()
{
    return slot().get();
}

void MessengerClient::setInstance(MessengerClient* kit)
{
    slot().set(kit);
}

} // namespace lantu
