#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// How the home screen answers the failures of its requests, a finished ride and the call to a driver.
// The screen shows what these rules choose; nothing is shown here. Never instantiated.
class HomeReplyRules final
{
public:
    // What a failure of a home request shows or does.
    enum class Failure {
        Network, // "网络异常，请检查", the nearby taxis released, the client configuration re-applied
        NetworkTicker, // as Network, and the ticker's single line "您附近暂时没有出租车哦"
        InvalidToken, // the application core signs the passenger out
        AccountFreeze, // the application core ends the frozen account's session
        ServiceMessage, // an alert "提示" with the reply's "msg"
        BookingTime, // "您的预约时间不对哦，请检查您的本地时间"
        PublishFailed, // "发布打车失败，请重试"
        ClientConfig, // the stored or default client configuration is put in place
        TickerEmpty, // the ticker's single line "您附近暂时没有出租车哦"
        NearbyTaxis, // the nearby-taxi request is over; the first zoom follows
        Silent, // the silent uploads and the advertisements show nothing
        OtherToast, // "网络异常，请检查" for any other command
    };

    // After a ride the rating screen reports.
    enum class AfterRide { ReportPosition, OfferCall, OfferReSend };

    // A telephone call to the driver: the address to open and the number as the passenger reads it.
    struct Call
    {
        QString url;
        QString shown;
    };

    static Failure failure(const Error& error);
    static AfterRide afterRide(const QVariantMap& details);
    // The driver's code defaults to "86"; the international form only when the passenger's own code is
    // known and differs.
    static Call callDriver(const std::optional<QString>& passengerCode, QString driverCode, const QString& phone);

private:
    HomeReplyRules() = delete;
};

} // namespace lantu
