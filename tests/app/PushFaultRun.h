#pragma once

#include <QStringList>
#include <QtGlobal>

namespace lantu {

// What one fault sequence found: whether every check held, and why not.
struct PushFaultOutcome
{
    bool held = true;
    QStringList failures;
    int events = 0;
    int faults = 0;
};

// One seeded fault sequence of the push session against the local test service: the session with the pushed
// events, the media downloads and a store of its own, on a manual clock, while the service pushes events of
// every kind (split at random bytes, glued together, sent twice, with garbage between), resets, closes and
// refuses the connection, answers slowly or not at all, and changes the heartbeat interval. Afterwards it
// checks that every event with code 0 that reached the session whole was acknowledged with its exact index,
// that every acknowledged message is stored, that every accepted order has its driver, and that the session
// is connected and beating at the interval in force. The same seed gives the same sequence.
PushFaultOutcome runPushFaultSequence(quint32 seed, int steps = 40);

} // namespace lantu
