#include "ride/WaitingOrder.h"

#include "app/AppNotifications.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnLoginInfo.h"
#include "ride/Logging.h"

namespace lantu {

namespace {

const QString kOid = QStringLiteral("oid");
const QString kResult = QStringLiteral("result");
const QString kPrice = QStringLiteral("price");

constexpr qint64 kCodeTipTooHigh = 3050;
constexpr qint64 kCodeAlreadyAccepted = 3003;

bool networkTrouble(qint64 code)
{
    return (code >= 1 && code <= 11) || (code >= 400 && code <= 600);
}

bool rejectedSession(qint64 code)
{
    return code == -3 || code == 2001;
}

} // namespace

WaitingOrder::WaitingOrder(
    const QString& orderId, const std::shared_ptr<HistroyList>& row, LocalStore* store, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_orderId(orderId)
    , m_row(row)
    , m_store(store)
    , m_hooks(std::move(hooks))
    , m_tips(row ? int(row->tips()) : 0)
{
}

WaitingOrder::~WaitingOrder()
{
    stopPolling();
}

int WaitingOrder::addStep(const std::optional<QVariantMap>& clientConfig)
{
    if (!clientConfig || !clientConfig->value(QStringLiteral("penb")).toBool())
        return kDefaultStep;
    bool isNumber = false;
    const int money = clientConfig->value(QStringLiteral("money")).toInt(&isNumber);
    return isNumber && money >= 1 ? money : kDefaultStep;
}

void WaitingOrder::start(int pollingSeconds)
{
    if (const std::optional<QVariantMap> parked = m_hooks.hasUnHandledAcceptOrder(m_orderId)) {
        // The acceptance is no longer parked: the application object keeps the call, so it arrives even
        // when this screen closes within the second.
        const auto onDriverComing = m_hooks.onDriverComing;
        const QVariantMap result = *parked;
        Scheduler::instance()->singleShot(
            kParkedHandOverMs, m_hooks.application, [onDriverComing, result] { onDriverComing(result); });
        return;
    }
    if (pollingSeconds < 1)
        return;
    m_pollTimer = Scheduler::instance()->repeating(
        qint64(pollingSeconds) * 1000, this, [this] { m_hooks.getOrderStatusByHttp(m_orderId); });
    m_hooks.getOrderStatusByHttp(m_orderId);
}

void WaitingOrder::stopPolling()
{
    if (!m_pollTimer)
        return;
    Scheduler::instance()->cancel(m_pollTimer);
    m_pollTimer = 0;
    Q_EMIT pollingStopped();
}

void WaitingOrder::terminate()
{
    m_terminated = true;
    stopPolling();
}

bool WaitingOrder::acceptanceIsOurs(const QVariantMap& result)
{
    if (m_terminated || !m_row || result.value(kOid).toString() != m_row->orderid())
        return false;
    if (m_store) {
        m_row->removeAllSystemMsg(m_store);
        save();
    }
    terminate();
    return true;
}

// After the hand-over a notice for the accepted order must not close the conversation.
bool WaitingOrder::expiryIsOurs(const QVariantMap& result)
{
    if (m_terminated || !m_row)
        return false;
    const QString oid = result.value(kOid).toString();
    if (oid.isEmpty() || m_row->orderid().isEmpty() || oid != m_row->orderid())
        return false;
    terminate();
    return true;
}

bool WaitingOrder::raiseTip()
{
    if (m_tips == kMaxTip || !m_row)
        return false;
    m_row->setTips(m_row->tips() + m_step);
    save();
    QVariantMap params = orderParams();
    params.insert(kPrice, m_step);
    m_tipRequest = m_hooks.send(ServiceCommand::SetPrice, params);
    return true;
}

void WaitingOrder::tipConfirmed(const QVariantMap& result)
{
    m_tipRequest = nullptr;
    m_tips = result.value(kPrice).toInt();
}

void WaitingOrder::askCancel()
{
    m_hooks.send(ServiceCommand::CancelOrder, orderParams());
}

QString WaitingOrder::cancelled()
{
    const bool expired = m_row && Scheduler::instance()->nowSeconds() - m_row->orderdate() >= kExpiredAfterSeconds;
    if (m_row && m_store) {
        m_store->deleteObject(m_row);
        save();
    }
    terminate();
    return expired ? AppNotifications::kOrderExpired : AppNotifications::kOrderCanceled;
}

void WaitingOrder::finish()
{
    terminate();
}

// A raise the service did not confirm is taken back whatever the failure, unless the service named its price.
WaitingOrder::FailureAction WaitingOrder::failed(const Error& error, const void* tag)
{
    const bool tipFailed = tag && tag == m_tipRequest;
    if (tipFailed)
        m_tipRequest = nullptr;
    const bool tipCommand
        = error.userInfo.contains(QStringLiteral("cmd")) && commandOf(error.userInfo) == ServiceCommand::SetPrice;
    if (tipFailed && !tipCommand)
        restoreTip();
    if (networkTrouble(error.code))
        return FailureAction::NetworkToast;
    if (rejectedSession(error.code)) {
        stopPolling();
        return FailureAction::InvalidToken;
    }
    const QVariantMap& details = error.userInfo;
    if (!details.contains(QStringLiteral("cmd")))
        return FailureAction::Nothing;
    const qint64 code = details.value(QStringLiteral("code")).toLongLong();
    switch (commandOf(details)) {
    case ServiceCommand::SetPrice:
        tipRefused(code, details);
        return code == kCodeTipTooHigh ? FailureAction::TipShown : FailureAction::TipFailed;
    case ServiceCommand::GetNearbyDrivers:
        return FailureAction::NearbyFailed;
    case ServiceCommand::CancelOrder:
        return cancelFailed(code, details);
    default:
        return FailureAction::Nothing;
    }
}

// A refused tip: the service's price when it names one; otherwise the row must not keep an unconfirmed raise.
void WaitingOrder::tipRefused(qint64 code, const QVariantMap& details)
{
    if (code != kCodeTipTooHigh) {
        restoreTip();
        return;
    }
    const QVariantMap result = details.value(kResult).toMap();
    if (result.contains(kPrice))
        m_tips = result.value(kPrice).toInt();
}

void WaitingOrder::restoreTip()
{
    if (!m_row)
        return;
    m_row->setTips(m_tips);
    save();
}

// A driver took the order first: its acceptance goes on to the hand-over, or, when the refusal does not
// carry it, the order's state is asked for at once so the acceptance is not lost. Unless the hand-over
// happened on the spot, the passenger is told here: the application object may well file the acceptance
// without announcing it (the order's row already has a driver, or the acceptance is parked).
WaitingOrder::FailureAction WaitingOrder::cancelFailed(qint64 code, const QVariantMap& details)
{
    stopPolling();
    if (code != kCodeAlreadyAccepted)
        return FailureAction::Close;
    const QVariant result = details.value(kResult);
    if (result.typeId() == QMetaType::QVariantMap && !result.toMap().isEmpty())
        m_hooks.onDriverComing(result.toMap());
    else
        m_hooks.getOrderStatusByHttp(m_orderId);
    return m_terminated ? FailureAction::Nothing : FailureAction::CancelTooLate;
}

void WaitingOrder::save()
{
    if (!m_store)
        return;
    const Error error = m_store->save();
    if (!error.isNull())
        qCWarning(lcWait) << "the waiting order was not saved:" << error.description();
}

QVariantMap WaitingOrder::orderParams() const
{
    return { { QStringLiteral("pid"), CnLoginInfo::instance()->uid() },
        { kOid, m_row ? m_row->orderid() : m_orderId } };
}

} // namespace lantu
