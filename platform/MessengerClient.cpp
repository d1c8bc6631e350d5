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
    record(appId.isEmpty() ? QStringLiteral("registerApp (empty)") : QStringLiteral("registerApp"));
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
