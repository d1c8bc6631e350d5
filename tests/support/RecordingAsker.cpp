/*
 * Records each network engine callback as a Call, tagged with its Kind, and emits called after
 * each one. waitForCalls runs the event loop until enough calls are recorded, so a test can wait
 * for callbacks that arrive asynchronously.
 */
#include "tests/support/RecordingAsker.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

namespace lantu {

bool RecordingAsker::waitForCalls(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Each pass waits for one signal with whatever time is left; calls recorded before the spy
    // exists were already counted by the size check.
    while (calls.size() < count && !deadline.hasExpired()) {
        QSignalSpy spy(this, &RecordingAsker::called);
        spy.wait(static_cast<int>(deadline.remainingTime()));
    }
    return calls.size() >= count;
}

void RecordingAsker::add(Call call)
{
    // The call is appended before the signal is emitted, so a waiter woken by the signal already
    // sees it in calls.
    calls.append(std::move(call));
    Q_EMIT called();
}

void RecordingAsker::cnNetworkEngineDataReceivedTagUserInfo(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo)
{
    add(Call { Kind::DataWithInfo, engine, data, {}, tag, userInfo, {} });
}

void RecordingAsker::cnNetworkEngineErrorTagUserInfo(
    CnNetworkEngine* engine, const lantu::Error& error, CnAPIRequest* tag, const QVariantMap& userInfo)
{
    add(Call { Kind::ErrorWithInfo, engine, {}, error, tag, userInfo, {} });
}

void RecordingAsker::cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    add(Call { Kind::Data, engine, data, {}, tag, {}, {} });
}

void RecordingAsker::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const lantu::Error& error, CnAPIRequest* tag)
{
    add(Call { Kind::Error, engine, {}, error, tag, {}, {} });
}

void RecordingAsker::cnNetworkEngineGdResultDataSuccess(CnNetworkEngine* engine, const QVariant& result)
{
    // These callbacks carry no request tag, so the tag is null and the outcome is kept in result.
    add(Call { Kind::GdSuccess, engine, {}, {}, nullptr, {}, result });
}

void RecordingAsker::cnNetworkEngineGdResultDataFailed(CnNetworkEngine* engine, const QVariant& result)
{
    add(Call { Kind::GdFailed, engine, {}, {}, nullptr, {}, result });
}

} // namespace lantu
