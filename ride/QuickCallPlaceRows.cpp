/*
 * Builds the three quick-call row records from the places stored through PinHelper, works out how
 * a place chosen in the search panel changes a row, and uploads the stored places. kTypes holds
 * each type's picture, prompt and usage event, indexed by type 0 to 2.
 */
#include "ride/QuickCallPlaceRows.h"

#include "foundation/net/CnNetworkEngine.h"
#include "platform/UserDefaults.h"
#include "ride/PinHelper.h"

#include <array>

namespace lantu {

namespace {

constexpr int kPickUpSearchType = 1;

struct TypeLook
{
    const char* image;
    const char* prompt;
    const char* event;
};

constexpr std::array<TypeLook, QuickCallPlaceRows::kRowCount> kTypes { {
    { "taxi_ico_home.png", "添加家庭地址", "HomeAddrSet" },
    { "taxi_ico_work.png", "添加工作地址", "WorkAddrSet" },
    { "taxi_ico_often.png", "添加常用地址", "OtherAddrSet" },
} };

std::optional<QVariantList> storedList(const QVariantMap& places, const char* key)
{
    const QVariant value = places.value(QString::fromLatin1(key));
    // A missing or null key yields nothing, which the upload sends as none for that type; any
    // other value is converted to a list.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toList();
}

} // namespace

QVariantMap QuickCallPlaceRows::promptRow(int type)
{
    // at throws std::out_of_range for a type outside 0 to 2; choose checks the range before it
    // calls this.
    const TypeLook& look = kTypes.at(type);
    return { { kIsSetting, kNotSet }, { kImgNormal, QString::fromLatin1(look.image) },
        { kText, QString::fromUtf8(look.prompt) } };
}

QVariantList QuickCallPlaceRows::rows()
{
    QVariantList rows;
    for (int type = 0; type < kRowCount; ++type) {
        QVariantMap row = promptRow(type);
        const std::optional<QVariantList> places = PinHelper::getQuickCallTaxiLocation(type);
        // An absent or empty stored list keeps the prompt and "0"; otherwise the first stored
        // entry's "addr" is shown and the row is marked set.
        if (places && !places->isEmpty()) {
            row.insert(kText, places->constFirst().toMap().value(QStringLiteral("addr")).toString());
            row.insert(kIsSetting, kSet);
        }
        rows.append(row);
    }
    return rows;
}

std::optional<QuickCallPlaceRows::Choice> QuickCallPlaceRows::choose(
    const QVariantMap& row, int type, const std::optional<QVariantMap>& place, int searchType)
{
    if (searchType == kPickUpSearchType || type < 0 || type >= kRowCount)
        return std::nullopt;
    Choice choice { row, QString() };
    // No place means the stored place is cleared: the row goes back to the type's prompt and no
    // event is sent.
    if (!place) {
        choice.row.insert(kText, promptRow(type).value(kText));
        choice.row.insert(kIsSetting, kNotSet);
        return choice;
    }
    // The event goes out only when an unset row gets its first place; replacing a set row's place
    // sends none.
    if (!isSet(row))
        choice.event = QString::fromLatin1(kTypes.at(type).event);
    choice.row.insert(kText, place->value(QStringLiteral("name")).toString());
    choice.row.insert(kIsSetting, kSet);
    return choice;
}

CnAPIRequest* QuickCallPlaceRows::uploadPlaces(EngineAsker asker)
{
    CnNetworkEngine* engine = CnNetworkEngine::sharedInstance();
    if (!engine)
        return nullptr;
    const QVariantMap places = UserDefaults::standardUserDefaults()->dictionaryForKey(PinHelper::kQuickLocationKey);
    return engine->uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(
        storedList(places, "homecfg"), storedList(places, "workarray"), storedList(places, "freqarray"), asker);
}

} // namespace lantu
