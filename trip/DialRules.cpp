/*
 * Builds the dial and text URLs of the conversation and decides whether the driver may still be
 * called. Each URL builder first checks its number with isDigits and returns nothing when the
 * check fails, so every URL it returns holds only the scheme, an optional "+" and digits. Alert
 * texts pass through Localization.
 */
#include "trip/DialRules.h"

#include "platform/Localization.h"

namespace lantu {

bool DialRules::mayCallDriver(double orderSeconds, double nowSeconds)
{
    // Written as "not past the window", so the exact end still allows the call. For example, an
    // order at 1000 with now at 87400 gives true.
    return !(orderSeconds + kCallWindowSeconds < nowSeconds);
}

bool DialRules::isDigits(const QString& text)
{
    // An empty text is not digits, so an empty number, code or aid makes no URL.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Only ASCII 0 to 9 count. A "+", a space, a dash or any other script's digits refuse the
        // whole text.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

std::optional<QString> DialRules::driverUrl(
    const QString& driverCountryCode, const QString& driverMobile, const QString& passengerCountryCode)
{
    const QString code = driverCountryCode.isEmpty() ? kHomeCountryCode : driverCountryCode;
    if (!isDigits(code) || !isDigits(driverMobile))
        return std::nullopt;
    if (code == passengerCountryCode)
        return QStringLiteral("tel://") + driverMobile;
    return QStringLiteral("tel://+") + code + driverMobile;
}

std::optional<QString> DialRules::hotlineUrl(const QString& hotline, const QString& passengerCountryCode)
{
    if (!isDigits(hotline))
        return std::nullopt;
    if (!passengerCountryCode.isEmpty() && passengerCountryCode != kHomeCountryCode)
        return QStringLiteral("tel://+") + kHomeCountryCode + hotline;
    return QStringLiteral("tel://") + hotline;
}

std::optional<QString> DialRules::actionUrl(int type, const QString& aid)
{
    if (!isDigits(aid))
        return std::nullopt;
    // Any type other than 1 or 2 makes nothing, even for a valid aid.
    if (type == 1)
        return QStringLiteral("tel://") + aid;
    if (type == 2)
        return QStringLiteral("sms://") + aid;
    return std::nullopt;
}

QString DialRules::noPhoneDriverTitle(const QString& driverMobile)
{
    return Localization::text(kNoPhoneDriverPrefix) + driverMobile + Localization::text(kNoPhoneDriverSuffix);
}

} // namespace lantu
