#pragma once

#include <QVariantMap>

namespace lantu {

// Every command of the service's HTTP API, named once. The command table sends them, receivers dispatch a
// reply or an error on them, and the local test service answers them. A number that arrives from the
// network and has no name here still converts to this type; it simply matches no branch.
enum class ServiceCommand : int {
    Login = 10001,
    VerifyMobile = 10002,
    VerifyCode = 10003,
    CheckUpdate = 10007,
    GetDestList = 10010,
    DoSystemMsgAction = 10011,
    UploadCrashLog = 10016,
    UploadEvent = 10017,
    GetVerifyCode = 10020,
    StartUse = 10022,
    GetCityConfig = 10031,
    VerifyAliQuickLogin = 10033,
    GetAliWapLoginParam = 10034,
    AliWalletCallbackLogin = 10044,
    VerifyToken = 20001,
    SetName = 20002,
    PublishOrder = 30001,
    CancelOrder = 30002,
    SendMessage = 30008,
    CommentService = 30009,
    CloseOrder = 30010,
    GetDriverLocation = 30014,
    PublishDateOrder = 30015,
    UploadLocation = 50005,
    ClientConfig = 50110,
    GetPayOrderInfo = 50300,
    ResponsePayOrderInfo = 50301,
    GetInfoTextBeforePub = 50302,
    GetNearbyDrivers = 50303,
    SetPrice = 50305,
    GetNearbyDriversBefore = 50306,
    GetShareInfo = 50307,
    GetOrderInfo = 50309,
    ReportGpsAfterCommenting = 50310,
    UploadMyFromTo = 50312,
    DownloadMyFromTo = 50313,
    UploadQuickTaxi = 50314,
    DownloadQuickTaxi = 50315,
    GetUserProfile = 50316,
    GetAdHome = 50317,
    GetAdCatchOrders = 50318,
    UploadAdFeedback = 50319,
    ContactShare = 50320,
};

// The number as it travels in "cmd".
constexpr int commandNumber(ServiceCommand command)
{
    return static_cast<int>(command);
}

// The "cmd" of a reply or of a request's envelope; a missing, non-numeric or out-of-range one reads as 0,
// which names no command.
ServiceCommand commandOf(const QVariantMap& message);

} // namespace lantu
