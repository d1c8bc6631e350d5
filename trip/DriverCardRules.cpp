/*
 * Derives the driver card's tip text and icon flag, the carpool mark and the check on a typed
 * payment amount from order values and the client configuration. Texts go through Localization.
 */
#include "trip/DriverCardRules.h"

#include "platform/Localization.h"

#include <QRegularExpression>

namespace lantu {

DriverCardRules::Tip DriverCardRules::tip(qint64 tips, const QVariantMap& clientConfig)
{
    // For example, tips 5 gives "+5元" with the icon. Zero or negative tips fall through to the
    // configuration.
    if (tips >= 1)
        return { true, QStringLiteral("+%1%2").arg(tips).arg(Localization::text("元")) };
    const QVariant penb = clientConfig.value(QStringLiteral("penb"));
    bool ok = false;
    // The tip is hidden only when "penb" converts to the integer 0. A missing key, an empty
    // configuration or an unconvertible value keep "不加价".
    if (!clientConfig.isEmpty() && penb.isValid() && penb.toInt(&ok) == 0 && ok)
        return { false, QString() };
    return { true, Localization::text("不加价") };
}

std::optional<QString> DriverCardRules::amountProblem(const QString& amount)
{
    // Anchored at both ends, so ".5", "5.", "-1" and "1e3" all fail.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!pattern.match(amount).hasMatch())
        return Localization::text(kNoAmountText);
    // "0.01" passes; "0.005" and "0.00" fail.
    if (amount.toDouble() < 0.009)
        return Localization::text(kTooSmallText);
    return std::nullopt;
}

bool DriverCardRules::showsCarpool(const QVariant& ecp)
{
    // A value that does not convert to a number converts to 0 and hides the mark.
    return ecp.isValid() && ecp.toInt() >= 1;
}

} // namespace lantu
