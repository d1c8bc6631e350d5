#include "ride/PinHelper.h"

#include "platform/UserDefaults.h"

namespace lantu {

namespace {

const QString kOldAddress = QStringLiteral("address_detail");

QVariantMap currentForm(const QVariantMap& old)
{
    return {
        { QStringLiteral("addr"), old.value(kOldAddress) },
        { QStringLiteral("lat"), old.value(QStringLiteral("latitude")) },
        { QStringLiteral("lng"), old.value(QStringLiteral("longitude")) },
        { QStringLiteral("pin"), old.value(QStringLiteral("pin"), 0) },
    };
}

} // namespace

void PinHelper::convertFromLocation()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    QVariantList entries = defaults->arrayForKey(kFromHistoryKey);
    bool converted = false;
    for (QVariant& entry : entries) {
        const QVariantMap fields = entry.toMap();
        if (!fields.contains(kOldAddress))
            continue;
        entry = currentForm(fields);
        converted = true;
    }
    if (!converted)
        return;
    defaults->setObjectForKey(entries, kFromHistoryKey);
    defaults->synchronize();
}

} // namespace lantu
