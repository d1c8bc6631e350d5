#include "platform/ShareKit.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<ShareKit>& slot()
{
    static InstanceSlot<ShareKit> instance;
    return instance;
}

} // namespace

void ShareKit::setAppKey(const QString& key)
{
    record(key.isEmpty() ? QStringLiteral("setAppKey (empty)") : QStringLiteral("setAppKey"));
}

void ShareKit::applicationDidBecomeActive()
{
    record(QStringLiteral("applicationDidBecomeActive"));
}

void ShareKit::handleOpenURL(const QUrl& url)
{
    Q_UNUSED(url)
    record(QStringLiteral("handleOpenURL"));
}

ShareKit* ShareKit::instance()
{
    return slot().get();
}

void ShareKit::setInstance(ShareKit* kit)
{
    slot().set(kit);
}

} // namespace lantu
