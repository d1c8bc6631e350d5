#include "trip/DriverCardRules.h"

#include "platform/Localization.h"

namespace lantu {

DriverCardRules::Tip DriverCardRules::tip(qint64 tips, const QVariantMap& clientConfig)
{
    if (tips >= 1)
        return { true, QStringLiteral("+%1%2").arg(tips).arg(Localization::text("元")) };
    const QVariant penb = clientConfig.value(QStringLiteral("penb"));
    bool ok = false;
    if (!clientConfig.isEmpty() && penb.isValid() && penb.toInt(&ok) == 0 && ok)
        return { false, QString() };
    return { true, Localization::text("不加价") };
}

bool DriverCardRules::showsCarpool(const QVariant& ecp)
{
    return ecp.isValid() && ecp.toInt() >= 1;
}

} // namespace lantu
