#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"
#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

namespace lantu {

class CnAPIRequest;

// An asker of the service client that writes down every call-back it gets, in order.
class RecordingAsker final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT

public:
    enum class Kind { Data, Error, DataWithInfo, ErrorWithInfo, GdSuccess, GdFailed };

    struct Call
    {
        Kind kind;
        CnNetworkEngine* engine = nullptr;
        QVariantMap data;
        lantu::Error error;
        CnAPIRequest* tag = nullptr;
        QVariantMap userInfo;
        QVariant result;
    };

    QList<Call> calls;

    // Runs the event loop until at least count call-backs have come or the time is up.
    bool waitForCalls(int count, int timeoutMs = 5000);

    void cnNetworkEngineDataReceivedTagUserInfo(
        CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo) override;
    void cnNetworkEngineErrorTagUserInfo(
        CnNetworkEngine* engine, const lantu::Error& error, CnAPIRequest* tag, const QVariantMap& userInfo) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const lantu::Error& error, CnAPIRequest* tag) override;
    void cnNetworkEngineGdResultDataSuccess(CnNetworkEngine* engine, const QVariant& result) override;
    void cnNetworkEngineGdResultDataFailed(CnNetworkEngine* engine, const QVariant& result) override;

Q_SIGNALS:
    void called();

private:
    void add(Call call);
};

} // namespace lantu
