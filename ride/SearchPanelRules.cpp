/*
 * Keeps the address search panel's decisions apart from its widgets: which keyword searches to
 * send and which replies to keep, the placeholder and tip for each quick-call slot, which city to
 * search, how results become rows and what confirming the field does. Only the search numbering
 * holds state: each text change takes a new number, and only the reply carrying the latest is
 * shown.
 */
#include "ride/SearchPanelRules.h"

#include "foundation/CityConfigHelper.h"
#include "platform/Localization.h"
#include "ride/PinHelper.h"

namespace lantu {

std::optional<SearchPanelRules::Search> SearchPanelRules::textChanged(const QString& text, const QString& city)
{
    // The number advances even when no search is sent, so a reply to an earlier search is dropped
    // once the field is emptied.
    ++m_latest;
    if (keyOf(text).isEmpty())
        return std::nullopt;
    // The keyword is sent with its spaces; they are removed only to test for emptiness.
    return Search { .number = m_latest, .city = city, .keyword = text };
}

std::optional<QVariantList> SearchPanelRules::answer(
    int number, const PoiSearchResult& page, const QString& fieldText) const
{
    if (number != m_latest)
        return std::nullopt;
    // An emptied field wins over a matching late reply: the rows are cleared.
    if (fieldText.isEmpty())
        return QVariantList();
    return rowsOf(page);
}

QString SearchPanelRules::keyOf(const QString& text)
{
    QString key = text;
    return key.remove(QLatin1Char(' '));
}

QString SearchPanelRules::placeholder(int slot)
{
    switch (slot) {
    case 0:
        return Localization::text("设置一键打车的回家地址");
    case 1:
        return Localization::text("设置一键打车的上班地址");
    case 2:
        return Localization::text("设置一键打车的常用地址");
    default:
        return Localization::text("搜索并选择起点");
    }
}

std::optional<QString> SearchPanelRules::tip(int slot)
{
    switch (slot) {
    case 0:
        return Localization::text("绑定回家地址，之后即可一键打车回家");
    case 1:
        return Localization::text("绑定上班地址，之后即可一键打车上班");
    case 2:
        return Localization::text("绑定常用地址，之后即可一键打车出行");
    default:
        return std::nullopt;
    }
}

QString SearchPanelRules::searchCity(const QString& city, const QString& uid)
{
    if (!city.isEmpty())
        return city;
    if (!uid.isEmpty()) {
        const QString last = PinHelper::getLastOrderCity(uid).value_or(QString());
        if (!last.isEmpty())
            return last;
    }
    return Localization::text("北京");
}

QVariantList SearchPanelRules::rowsOf(const PoiSearchResult& page)
{
    // No results give a single not-found row with only a name, which isNotFoundRow recognises.
    if (page.currPoiNum() < 1)
        return { QVariantMap { { QStringLiteral("name"), Localization::text("找不到此地点") } } };
    QVariantList rows;
    for (const PoiInfo& place : page.poiInfoList) {
        rows << QVariantMap { { QStringLiteral("address"), place.address }, { QStringLiteral("name"), place.name },
            { QStringLiteral("lat"), place.coordinate.latitude() },
            { QStringLiteral("lng"), place.coordinate.longitude() } };
    }
    return rows;
}

bool SearchPanelRules::isNotFoundRow(const QVariantMap& row)
{
    return keyOf(row.value(QStringLiteral("name")).toString()) == Localization::text("找不到此地点");
}

SearchPanelRules::Confirm SearchPanelRules::confirm(const QString& text, const QString& currentLocation)
{
    const QString key = keyOf(text);
    // One character left after removing spaces is refused; none at all is handled below.
    if (key.size() == 1)
        return { .outcome = Confirm::Outcome::TooShort };
    // A typed place uses the text as both name and address, with zero coordinates.
    const QVariantMap typed { { QStringLiteral("address"), key }, { QStringLiteral("name"), key },
        { QStringLiteral("lat"), 0.0 }, { QStringLiteral("lng"), 0.0 } };
    if (currentLocation.isEmpty()) {
        if (key.isEmpty())
            return { .outcome = Confirm::Outcome::Close };
        return { .outcome = Confirm::Outcome::HandOver, .place = typed };
    }
    if (key == currentLocation)
        return { .outcome = Confirm::Outcome::Close };
    // Clearing the field while a current location is set hands over no place.
    if (key.isEmpty())
        return { .outcome = Confirm::Outcome::HandOver };
    return { .outcome = Confirm::Outcome::HandOver, .place = typed };
}

std::optional<QString> SearchPanelRules::pickedCity(const QVariantList& cities, int row)
{
    if (row < 0 || row >= cities.size())
        return std::nullopt;
    const QVariant entry = cities.at(row);
    // A city entry may be a plain name or a map holding the name under kCityName; an empty name
    // counts as no pick.
    const QString city = entry.typeId() == QMetaType::QString
        ? entry.toString()
        : entry.toMap().value(CityConfigHelper::kCityName).toString();
    if (city.isEmpty())
        return std::nullopt;
    return city;
}

SearchPanelRules::Flags SearchPanelRules::flagsForSlot(int slot, const std::optional<QVariantList>& savedPlaces)
{
    if (slot == kPickUpSlot)
        return { .showTip = false, .showCity = true, .type = kPickUpType };
    // For quick-call slots the tip shows only when there is no saved places list at all; an empty
    // list hides it.
    return { .showTip = !savedPlaces.has_value(), .showCity = false, .type = kQuickCallType };
}

} // namespace lantu
