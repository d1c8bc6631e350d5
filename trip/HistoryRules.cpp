/*
 * Decides what the history list does on a tap or a deletion, from a row and the time. It also maps
 * the service errors of cancelling or closing to outcomes the screen acts on. It holds no state.
 */
#include "trip/HistoryRules.h"

#include "app/store/HistroyList.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"
#include "trip/HistoryRowLayout.h"

namespace lantu {

HistoryRules::Selection HistoryRules::select(const HistroyList& row, const QString& screenOrderId, double nowSeconds)
{
    Selection selection;
    const bool hasOrder = !row.orderid().isEmpty();
    // A row with both an order and a driver opens the conversation and does nothing else.
    if (hasOrder && HistoryRowLayout::hasDriver(row)) {
        selection.openConversation = true;
        return selection;
    }
    // Otherwise the list goes back when the row is the screen's own order. An empty screen order
    // never matches.
    selection.goBack = !screenOrderId.isEmpty() && screenOrderId == row.orderid();
    if (hasOrder)
        selection.toast = Localization::text(row.stime() <= nowSeconds ? kExpiredToast : kWaitingToast);
    return selection;
}

HistoryRules::Deletion HistoryRules::deletion(const HistroyList& row, double nowSeconds)
{
    if (HistoryRowLayout::hasDriver(row))
        return Deletion::OnService;
    // Strictly after: at exactly its time, a driverless order is Refused.
    return nowSeconds > row.stime() ? Deletion::Local : Deletion::Refused;
}

HistoryRules::CancelFailure HistoryRules::cancelFailure(const Error& error)
{
    // Errors from any other domain lead to nothing.
    if (error.domain != ServiceError::kApiDomain)
        return CancelFailure::Nothing;
    switch (error.code) {
    case 3002:
    case 3014:
        return CancelFailure::DeleteAnyway;
    case 3003: {
        const QVariant result = error.userInfo.value(QStringLiteral("result"));
        // DriverComing needs "result" to be a non-empty map. A missing, differently typed or empty
        // result means Taken.
        const bool carriesResult = result.typeId() == QMetaType::QVariantMap && !result.toMap().isEmpty();
        return carriesResult ? CancelFailure::DriverComing : CancelFailure::Taken;
    }
    default:
        return CancelFailure::Nothing;
    }
}

HistoryRules::CloseFailure HistoryRules::closeFailure(const Error& error)
{
    // Every error other than a rejected session gives SyncFailed.
    return ServiceError::isRejectedSession(error) ? CloseFailure::InvalidToken : CloseFailure::SyncFailed;
}

} // namespace lantu
