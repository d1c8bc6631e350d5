#include "platform/Analytics.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<Analytics>& slot()
{
    static InstanceSlot<Analytics> instance;
    return instance;
}

} // namespace

void Analytics::startWithAppkeyChannelId(const QString& key, const QString& channel)
{
    record(QStringLiteral("start channel=%1%2").arg(channel, key.isEmpty() ? QStringLiteral(" (no key)") : QString()));
}

void Analytics::setCrashReportEnabled(bool enabled)
{
    record(QStringLiteral("crashReport=%1").arg(enabled ? QStringLiteral("on") : QStringLiteral("off")));
}

void Analytics::beginLogPageView(const QString& page)
{
    record(QStringLiteral("beginPage %1").arg(page));
}

void Analytics::endLogPageView(const QString& page)
{
    record(QStringLiteral("endPage %1").arg(page));
}

void Analytics::event(const QString& name)
{
    record(QStringLiteral("event %1").arg(name));
}

Analytics* Analytics::instance()
{
    return slot().get();
}

void Analytics::setInstance(Analytics* kit)
{
    slot().set(kit);
}

} // namespace lantu
