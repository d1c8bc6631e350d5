#include "foundation/CityConfigHelper.h"

#include "foundation/CnHelper.h"
#include "platform/UserDefaults.h"

namespace lantu {

void CityConfigHelper::setCityConfigArray(const QVariant& list)
{
    if (list.typeId() != QMetaType::QVariantList)
        return;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kStoreKey);
    defaults->setObjectForKey(list, kStoreKey);
}

std::optional<QVariantList> CityConfigHelper::getCityConfigArray()
{
    const QVariant stored = UserDefaults::standardUserDefaults()->objectForKey(kStoreKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return stored.toList();
}

QVariantMap CityConfigHelper::getCityValue(const QString& city)
{
    if (CnHelper::isEmpty(city))
        return defaultConfig();
    const std::optional<QVariantMap> entry
        = getCityValueTargetCity(getCityConfigArray().value_or(QVariantList()), city);
    return entry.value_or(defaultConfig());
}

std::optional<QVariantMap> CityConfigHelper::getCityValueTargetCity(const QVariantList& list, const QString& city)
{
    for (const QVariant& item : list) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = item.toMap();
        if (city.isNull())
            return entry;
        const QVariant name = entry.value(kCityName);
        if (!CnHelper::isEmpty(name) && city.contains(name.toString()))
            return entry;
    }
    return std::nullopt;
}

QVariantMap CityConfigHelper::defaultConfig()
{
    return QVariantMap {
        { kVoiceOrder, true },
        { kActiveCode, false },
        { kRecApp, false },
    };
}

} // namespace lantu
