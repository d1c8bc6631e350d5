#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The features the service switches on or off per city (spoken ride requests, the promotion-code row, the
// recommended-apps button). The service sends the whole list of cities with their switches at every start;
// it is kept in the user defaults and also feeds the address search's city picker. Class operations only.
class CityConfigHelper final
{
public:
    static inline const QString kStoreKey = QStringLiteral("KeyCitysConfig");
    static inline const QString kCityName = QStringLiteral("cityname");
    static inline const QString kVoiceOrder = QStringLiteral("voiceorder");
    static inline const QString kActiveCode = QStringLiteral("activecode");
    static inline const QString kRecApp = QStringLiteral("recapp");

    // Replaces the stored list. Anything that is not a list (nothing, null, a malformed reply) is ignored,
    // so a bad reply never wipes the list of an earlier start; an entry that is no dictionary, or is nested
    // too deeply for the preferences, is left out, and a list of only such entries is ignored too. An empty
    // list is stored.
    static void setCityConfigArray(const QVariant& list);
    // The stored list, or nothing when none was stored.
    static std::optional<QVariantList> getCityConfigArray();
    // The switches of a city: its entry in the stored list, or the defaults when the city is empty or has
    // no entry. A switch missing from a city's entry reads as off.
    static QVariantMap getCityValue(const QString& city);
    // The first entry whose "cityname" occurs inside the city text, so a name written without its trailing
    // 市 still matches; a null city matches the first entry. Entries that are not dictionaries, or whose
    // name is missing or empty, match nothing.
    static std::optional<QVariantMap> getCityValueTargetCity(const QVariantList& list, const QString& city);
    // Voice requests on, promotion code and recommended apps off.
    static QVariantMap defaultConfig();

private:
    CityConfigHelper() = delete;
};

} // namespace lantu
