/*
 * Builds pick-up texts from two reverse-geocoder answers. composeWebAnswer reads the web service's
 * map. It takes the city, or the district when the city is not text. It then builds a street text
 * from the street, a short neighbourhood or the house number, and the nearest crossing with its
 * direction. composeMapAnswer names the street and number around a landmark picked from the first
 * three places. Helpers in the unnamed namespace read values defensively, so that missing or
 * mistyped fields become empty texts or maps instead of failing.
 */
#include "ride/AddressComposer.h"

#include <QVariantList>
#include <QVariantMap>

#include <array>

namespace lantu {

namespace {

// Names of places that passengers and drivers both know.
const std::array<QString, 16> kLandmarkWords { QStringLiteral("大厦"), QStringLiteral("大楼"), QStringLiteral("广场"),
    QStringLiteral("医院"), QStringLiteral("地铁站"), QStringLiteral("大学"), QStringLiteral("高中"),
    QStringLiteral("中学"), QStringLiteral("小学"), QStringLiteral("酒店"), QStringLiteral("宾馆"),
    QStringLiteral("小区"), QStringLiteral("公寓"), QStringLiteral("车站"), QStringLiteral("机场"),
    QStringLiteral("客运中心") };
// A street equal to this placeholder counts as no street in composeMapAnswer.
const QString kStreetPending = QStringLiteral("获取街道中...");

// A non-empty text, or an empty one for anything else (a list, a number, nothing).
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QVariantMap mapOf(const QVariant& value)
{
    // Returning an empty map for non-maps lets lookups chain; each missing level yields an invalid
    // QVariant, which textOf turns into an empty text.
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantMap firstOf(const QVariant& list)
{
    const QVariantList items = list.toList();
    // An empty list gives an empty map.
    return items.isEmpty() ? QVariantMap() : mapOf(items.first());
}

QString neighbourhood(const QVariantMap& component, const QVariantMap& regeocode)
{
    const QVariant name = mapOf(component.value(QStringLiteral("neighborhood"))).value(QStringLiteral("name"));
    QString near;
    // The neighbourhood name may arrive as a list (its first entry is used) or as text. Without
    // one, the first place's name is used.
    if (name.typeId() == QMetaType::QVariantList)
        near = name.toList().isEmpty() ? QString() : textOf(name.toList().first());
    else
        near = textOf(name);
    if (near.isEmpty())
        near = textOf(firstOf(regeocode.value(QStringLiteral("pois"))).value(QStringLiteral("name")));
    // A name longer than 10 characters is dropped, so streetText falls back to the house number;
    // 11 characters gives an empty result.
    return near.size() > AddressComposer::kMaxNeighbourhoodLength ? QString() : near;
}

struct Crossing
{
    QString road;
    QString direction;
};

Crossing crossing(const QVariantMap& regeocode, const QString& street)
{
    const QVariantMap first = firstOf(regeocode.value(QStringLiteral("roadinters")));
    Crossing found { QString(), textOf(first.value(QStringLiteral("direction"))) };
    const QString firstName = textOf(first.value(QStringLiteral("first_name")));
    if (!firstName.isEmpty())
        found.road
            = street.isEmpty() || street != firstName ? firstName : textOf(first.value(QStringLiteral("second_name")));
    // A road of the crossing's name may tell the direction better.
    for (const QVariant& item : regeocode.value(QStringLiteral("roads")).toList()) {
        const QVariantMap road = mapOf(item);
        const QString name = textOf(road.value(QStringLiteral("name")));
        const QString direction = textOf(road.value(QStringLiteral("direction")));
        // A matching road's direction replaces the crossing's when it is one character, or when
        // the crossing's is two. Crossing "东北" and road "东" give "东".
        if (!name.isEmpty() && !found.road.isEmpty() && name == found.road && !direction.isEmpty()
            && (direction.size() == 1 || found.direction.size() == 2))
            found.direction = direction;
    }
    return found;
}

QString streetText(const QVariantMap& component, const QVariantMap& regeocode)
{
    const QVariantMap streetNumber = mapOf(component.value(QStringLiteral("streetNumber")));
    const QString street = textOf(streetNumber.value(QStringLiteral("street")));
    const QString number = textOf(streetNumber.value(QStringLiteral("number")));
    QString text;
    if (!street.isEmpty()) {
        text += street;
        const QString near = neighbourhood(component, regeocode);
        // The house number is added only when there is no neighbourhood.
        if (!near.isEmpty())
            text += near;
        else if (!number.isEmpty())
            text += number + QStringLiteral("号");
    }
    const Crossing cross = crossing(regeocode, street);
    // The crossing is appended even without a street. Road "人民路" with direction "东" gives
    // ",人民路东面"; without a direction it gives "近人民路".
    if (!cross.road.isEmpty() && !cross.direction.isEmpty())
        text += QStringLiteral(",%1%2面").arg(cross.road, cross.direction);
    else if (!cross.road.isEmpty())
        text += QStringLiteral("近%1").arg(cross.road);
    return text;
}

const PoiInfo& landmark(const QList<PoiInfo>& pois)
{
    // pois must be non-empty. The last of the first three whose name holds a landmark word wins,
    // and 0 is the default. Matches at 0 and 2 give 2.
    int chosen = 0;
    for (int i = 0; i < qMin<int>(3, pois.size()); ++i) {
        for (const QString& word : kLandmarkWords) {
            if (pois.at(i).name.contains(word)) {
                chosen = i;
                break;
            }
        }
    }
    return pois.at(chosen);
}

} // namespace

AddressComposer::WebAnswer AddressComposer::composeWebAnswer(const QVariant& reply)
{
    const QVariantMap answer = mapOf(reply);
    // Any "info" other than "OK" gives the default answer, NotOk.
    if (answer.value(QStringLiteral("info")).toString() != QLatin1String("OK"))
        return {};
    const QVariantMap regeocode = mapOf(answer.value(QStringLiteral("regeocode")));
    if (!regeocode.contains(QStringLiteral("addressComponent")))
        return { WebAnswer::Outcome::Text, QString(), textOf(regeocode.value(QStringLiteral("formatted_address"))) };
    const QVariantMap component = mapOf(regeocode.value(QStringLiteral("addressComponent")));
    QString city = textOf(component.value(QStringLiteral("city")));
    if (component.value(QStringLiteral("city")).typeId() != QMetaType::QString)
        city = textOf(component.value(QStringLiteral("district")));
    // When neither city nor district is text, the answer is NoCity.
    if (component.value(QStringLiteral("city")).typeId() != QMetaType::QString
        && component.value(QStringLiteral("district")).typeId() != QMetaType::QString)
        return { WebAnswer::Outcome::NoCity, QString(), QString() };
    return { WebAnswer::Outcome::Text, city, streetText(component, regeocode) };
}

QString AddressComposer::composeMapAnswer(const ReverseGeocodeResult& result)
{
    const QString street = result.addressDetail.streetName;
    const QString number = result.addressDetail.streetNumber;
    if (!result.poiList.isEmpty()) {
        const PoiInfo& place = landmark(result.poiList);
        // Without a street, the place's own address leads the text.
        if (street.isEmpty())
            return place.address + place.name + QStringLiteral("附近");
        if (number.isEmpty())
            return street + place.name + QStringLiteral("附近");
        return street + number + place.name + QStringLiteral("附近");
    }
    // Without places, an empty or pending street asks for a pick-up.
    if (street.isEmpty() || street == kStreetPending)
        return kAskForPickUp;
    return street + number;
}

} // namespace lantu
