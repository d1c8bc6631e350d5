/*
 * Answers the waiting screen's tip, cancel and nearby-driver commands, and keeps each order's tip
 * so far and the orders cancelled. notePublication() must see each publication reply so that
 * raises start from the published tip; otherwise they start from 0. A cancel asks the acceptance
 * look-up whether a driver has the order, and in a race has the driver take it through the
 * accept-now callback. A nearby-driver query passes the order it names to the heard-of callback
 * before the positions are made.
 */
#include "tools/localservice/WaitingService.h"

#include <QVariantList>

#include <cmath>

namespace lantu {

namespace {

const QString kOid = QStringLiteral("oid");
const QString kPrice = QStringLiteral("price");
constexpr qint64 kTipTooHigh = 3050;
constexpr qint64 kAlreadyAccepted = 3003;
// Drivers stand within about a kilometre of the asked point.
constexpr double kSpreadDegrees = 0.008;

} // namespace

std::optional<ScriptedReply> WaitingService::reply(const ReceivedRequest& request)
{
    const QString orderId = request.params.value(kOid).toString();
    // The driver hears of the order before the reply is built, and again on every nearby query
    // that names it.
    if (request.cmd == ServiceCommand::GetNearbyDrivers && !orderId.isEmpty() && m_heardOf)
        m_heardOf(orderId);
    switch (request.cmd) {
    case ServiceCommand::SetPrice:
        return tipReply(request);
    case ServiceCommand::CancelOrder:
        return cancelReply(request);
    case ServiceCommand::GetNearbyDrivers:
        return nearbyReply(request);
    default:
        return std::nullopt;
    }
}

void WaitingService::notePublication(const ReceivedRequest& request, const ScriptedReply& reply)
{
    if (request.cmd != ServiceCommand::PublishOrder && request.cmd != ServiceCommand::PublishDateOrder)
        return;
    const QString orderId = reply.result().value(kOid).toString();
    // A typed request sends the tip as a number, a spoken one's form as text.
    const int tip = request.params.value(kPrice).toInt();
    // Without an order id in the reply, or with a tip that is not a positive number, nothing is
    // stored and tipOf() answers 0.
    if (!orderId.isEmpty() && tip > 0)
        m_tips.insert(orderId, tip);
}

ScriptedReply WaitingService::tipReply(const ReceivedRequest& request)
{
    const QString orderId = request.params.value(kOid).toString();
    const int held = m_tips.value(orderId);
    // Example: held 20 and a raise of 35 give 55, past kMaxTip 50, so the answer is 3050 with
    // price 20 and nothing stored; a raise of 30 stores and answers exactly 50.
    const int raised = held + request.params.value(kPrice).toInt();
    if (raised > kMaxTip)
        return ScriptedReply::code(ServiceCommand::SetPrice, kTipTooHigh, QStringLiteral("tip too high"),
            QVariantMap { { kOid, orderId }, { kPrice, held } });
    m_tips.insert(orderId, raised);
    return ScriptedReply::code(
        ServiceCommand::SetPrice, 0, QString(), QVariantMap { { kOid, orderId }, { kPrice, raised } });
}

ScriptedReply WaitingService::cancelReply(const ReceivedRequest& request)
{
    const QString orderId = request.params.value(kOid).toString();
    std::optional<QVariantMap> acceptance = m_acceptanceOf ? m_acceptanceOf(orderId) : std::nullopt;
    // A race is staged only for an order no driver has yet, while a race is set and the accept-now
    // callback is given.
    const bool racing = !acceptance && m_race != Race::Off && m_acceptNow;
    // In a race the driver takes the order as the cancel arrives; with the refusal first, the push waits.
    if (racing)
        acceptance = m_acceptNow(orderId, m_race == Race::RefusalFirst ? kRaceGapMs : 0);
    if (acceptance) {
        ScriptedReply refusal = ScriptedReply::code(ServiceCommand::CancelOrder, kAlreadyAccepted,
            QStringLiteral("already accepted"), m_bareRefusal ? QVariant(QVariantMap()) : QVariant(*acceptance));
        // With PushFirst the push goes out at once and the refusal waits kRaceGapMs; with
        // RefusalFirst the refusal goes now and the push waits.
        if (racing && m_race == Race::PushFirst)
            refusal.delayMs = kRaceGapMs;
        return refusal;
    }
    m_cancelled.insert(orderId);
    return ScriptedReply::code(ServiceCommand::CancelOrder, 0, QString(), QVariantMap { { kOid, orderId } });
}

// Positions on a small circle around the asked point, so a picture shows them the same every time.
ScriptedReply WaitingService::nearbyReply(const ReceivedRequest& request)
{
    const double lat = request.params.value(QStringLiteral("lat")).toDouble();
    const double lng = request.params.value(QStringLiteral("lng")).toDouble();
    QVariantList positions;
    for (int i = 0; i < kNearbyDrivers; ++i) {
        const double angle = 2 * M_PI * i / kNearbyDrivers;
        // (i * 5) % 8 visits each of 0 to 7 once, so each driver gets its own radius, 0.4 to 0.925
        // of kSpreadDegrees; i = 1 gives 0.008 × (0.4 + 0.6 × 5 / 8) = 0.0062 degrees at 45
        // degrees.
        const double reach = kSpreadDegrees * (0.4 + 0.6 * ((i * 5) % kNearbyDrivers) / kNearbyDrivers);
        positions.append(QVariantMap { { QStringLiteral("lat"), lat + reach * std::sin(angle) },
            { QStringLiteral("lng"), lng + reach * std::cos(angle) } });
    }
    // "dripn" is the fixed kReachedDrivers, not the number of positions sent.
    return ScriptedReply::code(ServiceCommand::GetNearbyDrivers, 0, QString(),
        QVariantMap { { QStringLiteral("dripos"), positions }, { QStringLiteral("dripn"), kReachedDrivers } });
}

} // namespace lantu
