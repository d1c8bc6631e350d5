#pragma once

#include "app/PushSessionDelegate.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "platform/SystemSound.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace lantu {

class AppLifecycle;
class HistroyList;
class MediaFetcher;
class MessageRinger;
class PushedEventsDelegate;
class StoreOperations;
struct AppAlert;

// What the app does with the events the service pushes, and with the answers of the order-state poll:
// a driver accepted an order (the row gets its driver, the phone vibrates, a sound or a notice, an alert by
// what is on screen), the driver or the assistant wrote (the message is stored; voice and pictures go to the
// media fetcher first), a system message, an order closed by the service, a driver nearby, the account's
// status. Acceptances whose order is not stored yet, or that come while a kept waiting order is about to be
// shown again, are parked: the waiting screen takes its own back, and when the kept order has been shown (or
// not) the others are handled. Owned by the application object, which is the sender of the notifications
// posted here, knows the screens (PushedEventsDelegate) and gives the media fetcher; main thread only.
class PushedEvents final : public QObject, public PushSessionDelegate, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    static constexpr qint64 kOrderClosedDelayMs = 1000;
    // The driver-nearby sound plays until this long after the order's time.
    static constexpr double kNearbyWindowSeconds = 1800;
    static constexpr int kAcceptedAlertTag = 1005;
    static constexpr int kFrozenAccountStatus = 4;
    static inline const QString kDefaultCountryCode = QStringLiteral("86");

    PushedEvents(
        StoreOperations& store, const AppLifecycle& lifecycle, MessageRinger& ringer, QObject* parent = nullptr);
    ~PushedEvents() override;
    Q_DISABLE_COPY_MOVE(PushedEvents)

    // Each held without ownership; the owner clears them before they go away.
    void setDelegate(PushedEventsDelegate* delegate) { m_delegate = delegate; }
    void setMediaFetcher(MediaFetcher* fetcher) { m_mediaFetcher = fetcher; }
    // The object the notifications posted here name as their sender.
    void setNotificationSender(QObject* sender) { m_sender = sender; }
    void setOrderAcceptId(SystemSound::SoundId id) { m_orderAcceptId = id; }
    void setDriverNearById(SystemSound::SoundId id) { m_driverNearById = id; }

    void onDriverComing(const QVariantMap& result);
    void onReceiveTcpData(const QVariantMap& result);
    void onSystemMsg(const QVariantMap& result);
    void onOrderCanelled(const QVariantMap& result);
    // The state of every waiting order of the passenger whose time has not passed.
    void getOrderStatusByHttp() override;
    void getOrderStatusByHttp(const QString& orderId);

    // The first parked acceptance of the order, taken out; nothing when none is parked.
    std::optional<QVariantMap> hasUnHandledAcceptOrder(const QString& orderId);
    const QList<QVariantMap>& unHandledAcceptOrderArray() const { return m_unHandledAcceptOrderArray; }
    std::shared_ptr<HistroyList> lastAcceptedDateOrder() const { return m_lastAcceptedDateOrder; }
    void setLastAcceptedDateOrder(const std::shared_ptr<HistroyList>& row) { m_lastAcceptedDateOrder = row; }
    // At sign-out: the parked acceptances, the last accepted order and the media still to come belong to the
    // passenger who leaves.
    void forgetPassenger();

    void pushSessionDidReceiveEvent(PushCommand cmd, const QVariant& result) override;
    void checkUnHandledOrder() override;
    // The order-state poll's answers: its states come as reply codes, so as failures.
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

private:
    void orderClosedPushed(const QVariantMap& result);
    void driverNearby(const QVariantMap& result);
    void accountStatusChanged(const QVariantMap& result);
    void fillFromAcceptance(HistroyList& row, const QVariantMap& result) const;
    void announceAcceptance(const QVariantMap& result);
    std::optional<AppAlert> acceptanceAlert(const HistroyList& row) const;
    void orderStateAnswered(qint64 state, const QVariantMap& result);
    void waitingForPresentEnded(const QString& presentedOrderId);
    void storeReceived(
        const QString& content, int type, const QVariantMap& result, const std::shared_ptr<HistroyList>& row);
    void post(const QString& name, const QVariantMap& userInfo = {});

    StoreOperations& m_store;
    const AppLifecycle& m_lifecycle;
    MessageRinger& m_ringer;
    PushedEventsDelegate* m_delegate = nullptr;
    MediaFetcher* m_mediaFetcher = nullptr;
    QPointer<QObject> m_sender;
    SystemSound::SoundId m_orderAcceptId = SystemSound::kNoSound;
    SystemSound::SoundId m_driverNearById = SystemSound::kNoSound;
    QList<QVariantMap> m_unHandledAcceptOrderArray;
    std::shared_ptr<HistroyList> m_lastAcceptedDateOrder;
};

} // namespace lantu
