#pragma once

#include "foundation/net/ServiceCommand.h"
#include "platform/Error.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace lantu {

class HistroyList;
class LocalStore;

// The wait of one published order, without widgets: the tip step, polling, the parked acceptance, the
// hand-over and expiry checks, tip and cancel replies, and what each failure of the screen's requests comes
// to. The waiting screen owns it and does what its answers say; the application object and the service are
// reached through the hooks, so a test gives recording ones. Main thread only.
class WaitingOrder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitingOrder)
public:
    static constexpr int kMaxTip = 50;
    static constexpr int kDefaultStep = 5;
    static constexpr double kExpiredAfterSeconds = 600;
    static constexpr qint64 kParkedHandOverMs = 1000;

    struct Hooks
    {
        // The application object: owner of the parked acceptance's delayed hand-back, so that it still
        // arrives when the screen has gone.
        QObject* application = nullptr;
        std::function<std::optional<QVariantMap>(const QString&)> hasUnHandledAcceptOrder;
        std::function<void(const QVariantMap&)> onDriverComing;
        std::function<void(const QString&)> getOrderStatusByHttp;
        // Sends the request and answers its tag, which a failure names again.
        std::function<const void*(ServiceCommand, const QVariantMap&)> send;
    };

    // What the screen does after a failure of one of its requests.
    enum class FailureAction {
        NetworkToast, // "网络异常，请检查"
        InvalidToken, // ticker and polling stopped, VaRidoInvalidToken posted
        TipShown, // the service's price is shown
        TipFailed, // "加小费失败"; the row holds the confirmed tip again
        NearbyFailed, // "获取周边司机失败"
        // A driver has the order and the screen still waits: "取消失败，已有司机应答", "完成" installed, the
        // order's actions off; the acceptance was sent on or is being asked for
        CancelTooLate,
        Close, // the screen closes, the row stays
        Nothing,
    };

    WaitingOrder(const QString& orderId, const std::shared_ptr<HistroyList>& row, LocalStore* store, Hooks hooks,
        QObject* parent = nullptr);
    ~WaitingOrder() override;

    // The tip step: the configuration's "money" when "penb" is true and "money" an integer of at least 1.
    static int addStep(const std::optional<QVariantMap>& clientConfig);

    const QString& orderId() const { return m_orderId; }
    const std::shared_ptr<HistroyList>& row() const { return m_row; }
    int tips() const { return m_tips; }
    int step() const { return m_step; }
    void setStep(int step) { m_step = step; }
    bool terminated() const { return m_terminated; }
    bool polling() const { return m_pollTimer != 0; }

    // After load: a parked acceptance comes back in a second (no polling); else polling when the period is
    // at least 1 second, first at once.
    void start(int pollingSeconds);
    void stopPolling();
    // The screen hands over or closes: nothing of this order runs any more.
    void terminate();

    // An acceptance of this order while the screen waits: its system messages go and the hand-over is due.
    bool acceptanceIsOurs(const QVariantMap& result);
    // A closing notice of this order while the screen waits.
    bool expiryIsOurs(const QVariantMap& result);

    // The tip button: false at the top tip (nothing sent); otherwise the row takes the raise and it is asked.
    bool raiseTip();
    void tipConfirmed(const QVariantMap& result);
    void askCancel();
    // The cancel went through: the notification to post; the row is gone.
    QString cancelled();
    // "完成" after a refused cancel: the screen closes; the row stays for the acceptance still to come.
    void finish();
    // A failure of the request with the tag given.
    FailureAction failed(const Error& error, const void* tag = nullptr);

Q_SIGNALS:
    void pollingStopped();

private:
    FailureAction cancelFailed(qint64 code, const QVariantMap& details);
    void tipRefused(qint64 code, const QVariantMap& details);
    void restoreTip();
    void save();
    QVariantMap orderParams() const;

    QString m_orderId;
    std::shared_ptr<HistroyList> m_row;
    LocalStore* m_store = nullptr;
    Hooks m_hooks;
    int m_tips = 0;
    int m_step = kDefaultStep;
    bool m_terminated = false;
    Scheduler::Handle m_pollTimer = 0;
    const void* m_tipRequest = nullptr;
};

} // namespace lantu
