#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace lantu {

// Which calls and texts the conversation may start and the URL texts it dials (kept as text: a URL object would read
// "tel://4000000000" as a host address): calling the driver, the service's hotline and the call and text actions of
// system messages. Only numbers made of digits make a URL, so nothing read from the service or the store can reshape
// one. Plain functions; any thread.
class DialRules final
{
public:
    static constexpr double kCallWindowSeconds = 86400;
    static inline const char* const kTooLateText = "超过24小时,不能打电话了哦";
    static inline const char* const kNoPhoneText = "您的设备不支持电话功能";
    static inline const char* const kNoPhoneDriverPrefix = "您的设备不支持电话功能，司机师傅的电话是";
    static inline const char* const kNoPhoneDriverSuffix = "，请及时联系师傅";
    static inline const QString kHomeCountryCode = QStringLiteral("86");

    // The driver may be called until a day after the order's time, that moment included.
    static bool mayCallDriver(double orderSeconds, double nowSeconds);
    // The driver's number as the passenger dials it: plain within the passenger's own country code, else
    // with "+" and the driver's code ("86" when the driver has none). Nothing for a number or code that is
    // not digits.
    static std::optional<QString> driverUrl(
        const QString& driverCountryCode, const QString& driverMobile, const QString& passengerCountryCode);
    // The hotline from abroad gets "+86"; a passenger without a country code dials it plainly.
    static std::optional<QString> hotlineUrl(const QString& hotline, const QString& passengerCountryCode);
    // A system message's call (type 1) or text (type 2) to that "aid".
    static std::optional<QString> actionUrl(int type, const QString& aid);
    static bool isDigits(const QString& text);

    // The alert title for a driver who cannot be dialled from here.
    static QString noPhoneDriverTitle(const QString& driverMobile);
};

} // namespace lantu
