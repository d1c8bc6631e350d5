/*
 * Keeps one process-wide RatingPrompt in a device-tier slot, reached through instance() and
 * setInstance(), and stores the configuration it is given, passing each of its settings to
 * record() as one line of text.
 */
#include "platform/RatingPrompt.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<RatingPrompt>& slot()
{
    static InstanceSlot<RatingPrompt> instance(SharedServices::Tier::Device);
    return instance;
}

// Spells a flag as it appears in the configure line: true as "on", false as "off".
QString onOff(bool value)
{
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

void RatingPrompt::configure(const Configuration& configuration)
{
    m_configuration = configuration;
    // The first arg() fills %1 to %4 with strings, and the three integer arg() calls fill %5, %6
    // and %7 in turn.
    record(QStringLiteral("configure app=%1 latestOnly=%2 atLaunch=%3 once=%4 uses=%5 days=%6 events=%7")
               .arg(configuration.applicationBundleId, onOff(configuration.onlyPromptIfLatestVersion),
                   onOff(configuration.promptAtLaunch), onOff(configuration.promptOnce))
               .arg(configuration.usesUntilPrompt)
               .arg(configuration.daysUntilPrompt)
               .arg(configuration.eventsUntilPrompt));
}

RatingPrompt* RatingPrompt::instance()
{
    return slot().get();
}

void RatingPrompt::setInstance(RatingPrompt* kit)
{
    slot().set(kit);
}

} // namespace lantu
