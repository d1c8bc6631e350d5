#include "foundation/CityConfigHelper.h"

#include "foundation/CnHelper.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

namespace lantu {

// An entry that is no dictionary names no city, and one nested too deeply for the preferences would keep the
// whole list out of them: only that entry is refused. A list of which nothing can be kept is as a malformed
// reply and leaves the stored one.
void CityConfigHelper::setCityConfigArray(const QVariant& list)
{
    if (list.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList received = list.toList();
    QVariantList kept;
    for (const QVariant& entry : received) {
        if (entry.typeId() == QMetaType::QVariantMap && UserDefaults::canStore(QVariantList { entry }))
            kept.append(entry);
    }
    if (kept.size() < received.size())
        qCWarning(lcPreferences) << received.size() - kept.size()
                                 << "city entries that are no dictionaries or nested too deeply were refused";
    if (kept.isEmpty() && !received.isEmpty())
        return;
    UserDefaults::standardUserDefaults()->setObjectForKey(kept, kStoreKey);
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
