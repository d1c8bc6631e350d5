/*
 * Turns each analytics call into one line of text and passes it to record(), so a call leaves only
 * a written note of what was asked. The shared instance lives in a Device-tier slot that is given
 * no factory.
 */
#include "platform/Analytics.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<Analytics>& slot()
{
    static InstanceSlot<Analytics> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

void Analytics::startWithAppkeyChannelId(const QString& key, const QString& channel)
{
    // An empty key is noted after the channel: channel "beta" with no key records "start
    // channel=beta (no key)".
    record(QStringLiteral("start channel=%1%2").arg(channel, key.isEmpty() ? QStringLiteral(" (no key)") : QString()));
}

void Analytics::setCrashReportEnabled(bool enabled)
{
    record(QStringLiteral("crashReport=%1").arg(enabled ? QStringLiteral("on") : QStringLiteral("off")));
}

void Analytics::beginLogPageView(const QString& page)
{
    record(QStringLiteral("begin page ") + page);
}

void Analytics::endLogPageView(const QString& page)
{
    record(QStringLiteral("end page ") + page);
}

void Analytics::event(const QString& eventId)
{
    record(QStringLiteral("event ") + eventId);
}

void Analytics::uploadPendingEvents()
{
    record(QStringLiteral("upload"));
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
