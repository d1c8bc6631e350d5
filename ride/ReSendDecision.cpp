/*
 * Turns a stored request record and the current time into one re-publication action. The record is
 * taken by value, marked with "isresend" 1, and handed back inside the decision; only a near
 * booking changes it further.
 */
#include "ride/ReSendDecision.h"

namespace lantu {

ReSendDecision::Decision ReSendDecision::decide(QVariantMap record, qint64 nowMs)
{
    const double stime = record.value(QStringLiteral("stime")).toDouble();
    const bool voice = record.value(QStringLiteral("issnd")).toInt() != 0;
    record.insert(QStringLiteral("isresend"), 1);
    Decision decision { Action::Nothing, voice, record };
    // The immediate marker is checked before the voice flag, so a voice request carrying it is
    // still published as it is.
    if (stime == kImmediateStime) {
        decision.action = Action::PublishImmediate;
        return decision;
    }
    if (voice)
        return decision;
    // Any other "stime" is a moment in milliseconds since 1970; one that is missing reads as 1970, passed.
    const double gapSeconds = (stime - double(nowMs)) / 1000.0;
    // Example: a "stime" 1,000,000 ms after now gives 1000 s, below 1200, so the request is
    // rewritten as a near booking.
    if (gapSeconds < 0) {
        decision.action = Action::OpenPublishingScreen;
    } else if (gapSeconds >= kNearBookingSeconds) {
        decision.action = Action::PublishBooked;
    } else {
        decision.record.insert(QStringLiteral("stime"), kNearBookingStime);
        decision.record.insert(QStringLiteral("isnormalorder"), true);
        decision.action = Action::PublishNearBookingNow;
    }
    return decision;
}

} // namespace lantu
