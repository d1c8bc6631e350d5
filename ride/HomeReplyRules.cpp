#include "ride/HomeReplyRules.h"

#include "foundation/CnHelper.h"
#include "foundation/net/ServiceError.h"

namespace lantu {

namespace {

constexpr int kLeftEarly = 7;

HomeReplyRules::Failure byCommand(ServiceCommand cmd, qint64 code)
{
    using F = HomeReplyRules::Failure;
    switch (cmd) {
    case ServiceCommand::PublishOrder:
    case ServiceCommand::PublishDateOrder:
        if (code == 2006)
            return F::ServiceMessage;
        return code == 3021 || code == 3022 ? F::BookingTime : F::PublishFailed;
    case ServiceCommand::ClientConfig:
        return F::ClientConfig;
    case ServiceCommand::GetInfoTextBeforePub:
        return F::TickerEmpty;
    case ServiceCommand::GetNearbyDriversBefore:
        return F::NearbyTaxis;
    case ServiceCommand::UploadMyFromTo:
    case ServiceCommand::UploadQuickTaxi:
    case ServiceCommand::GetAdHome:
        return F::Silent;
    default:
        return F::OtherToast;
    }
}

} // namespace

HomeReplyRules::Failure HomeReplyRules::failure(const Error& error)
{
    // The failed command is read from the reply alone: a transport failure counts as no command.
    const ServiceCommand cmd = ServiceError::replyCommand(error);
    if (ServiceError::isNetworkTrouble(error))
        return cmd == ServiceCommand::GetInfoTextBeforePub ? Failure::NetworkTicker : Failure::Network;
    if (ServiceError::isRejectedSession(error))
        return Failure::InvalidToken;
    if (ServiceError::isFrozenAccount(error))
        return Failure::AccountFreeze;
    return byCommand(cmd, error.code);
}

HomeReplyRules::AfterRide HomeReplyRules::afterRide(const QVariantMap& details)
{
    if (details.value(QStringLiteral("iscomplete")).toBool())
        return AfterRide::ReportPosition;
    if (details.value(QStringLiteral("eval")).toInt() == kLeftEarly)
        return AfterRide::OfferCall;
    return AfterRide::OfferReSend;
}

HomeReplyRules::Call HomeReplyRules::callDriver(
    const std::optional<QString>& passengerCode, QString driverCode, const QString& phone)
{
    if (CnHelper::isEmpty(driverCode))
        driverCode = QStringLiteral("86");
    if (passengerCode && *passengerCode != driverCode)
        return { QStringLiteral("tel://+%1%2").arg(driverCode, phone), driverCode + phone };
    return { QStringLiteral("tel://%1").arg(phone), phone };
}

} // namespace lantu
