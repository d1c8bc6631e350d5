/*
 * Chooses the held configuration, checks a reply's result and compares reported cities, all as
 * static functions over the standard preferences. getClientConfig writes a received configuration
 * through before returning it, so a later call without one reads it back.
 */
#include "ride/ClientConfigStore.h"

#include "platform/Localization.h"
#include "platform/UserDefaults.h"

namespace lantu {

QVariantMap ClientConfigStore::getClientConfig(const std::optional<QVariantMap>& received)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (received) {
        // The write is synchronized at once, so the stored copy already matches what is returned.
        defaults->setObjectForKey(*received, kStoreKey);
        defaults->synchronize();
        return *received;
    }
    if (defaults->contains(kStoreKey))
        return defaults->dictionaryForKey(kStoreKey);
    return ClientConfigStore::defaults();
}

std::optional<QVariantMap> ClientConfigStore::configurationOf(const QVariant& result)
{
    // The type check comes before canStore, so only a map is ever asked whether the preferences
    // can hold it.
    if (result.typeId() != QMetaType::QVariantMap || !UserDefaults::canStore(result))
        return std::nullopt;
    return result.toMap();
}

QVariantMap ClientConfigStore::defaults()
{
    return { { QStringLiteral("cpenb"), QStringLiteral("0") }, { QStringLiteral("money"), QStringLiteral("5") },
        { QStringLiteral("penb"), QStringLiteral("1") }, { QStringLiteral("ptitle"), Localization::text("小费金额") } };
}

ClientConfigStore::CityChange ClientConfigStore::cityChange(
    const std::optional<QString>& current, const QString& reported)
{
    // Emptiness is checked before anything else, so even with no held city an empty report gives
    // Ignored rather than First.
    if (reported.isEmpty())
        return CityChange::Ignored;
    if (!current)
        return CityChange::First;
    return *current == reported ? CityChange::Same : CityChange::Changed;
}

} // namespace lantu
