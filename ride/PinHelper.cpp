#include "ride/PinHelper.h"

#include "foundation/CnHelper.h"
#include "platform/Logging.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "ride/MagicFromAddr.h"

#include <algorithm>
#include <array>

namespace lantu {

namespace {

const QString kAddr = QStringLiteral("addr");
const QString kLat = QStringLiteral("lat");
const QString kLng = QStringLiteral("lng");
const QString kPin = QStringLiteral("pin");
const QString kDesc = QStringLiteral("desc");
const std::array<QString, 4> kPlaceKeys { kLat, kLng, kAddr, kDesc };
const std::array<QString, 3> kQuickCallKeys { QStringLiteral("homecfg"), QStringLiteral("workarray"),
    QStringLiteral("freqarray") };

const QString kUpdateDeclinedKey = QStringLiteral("checkUpdateInterval");

std::array<QString, 4> passengersKeys()
{
    return { PinHelper::kFromKey, PinHelper::kToKey, PinHelper::kQuickLocationKey, kUpdateDeclinedKey };
}

UserDefaults* defaults()
{
    return UserDefaults::standardUserDefaults();
}

std::optional<QVariantList> storedList(const QString& key)
{
    if (!defaults()->contains(key))
        return std::nullopt;
    return defaults()->arrayForKey(key);
}

void store(const QVariant& value, const QString& key)
{
    defaults()->setObjectForKey(value, key);
    defaults()->synchronize();
}

void remove(const QString& key)
{
    defaults()->removeObjectForKey(key);
    defaults()->synchronize();
}

bool isPinned(const QVariant& entry)
{
    return entry.toMap().value(kPin).toInt() == 1;
}

int pinnedCount(const QVariantList& list, int except = -1)
{
    int count = 0;
    for (int i = 0; i < list.size(); ++i)
        count += (i != except && isPinned(list.at(i))) ? 1 : 0;
    return count;
}

// The home screen pads its displayed list with empty rows and a placeholder text; those have no point
// and must never become stored pick-ups or travel to the service.
bool isRealFromEntry(const QVariant& entry)
{
    const QVariantMap map = entry.toMap();
    return !map.value(kAddr).toString().isEmpty() && map.contains(kLat) && map.contains(kLng);
}

QVariantList realFromEntries(const QVariantList& list)
{
    QVariantList real;
    for (const QVariant& entry : list) {
        if (isRealFromEntry(entry))
            real.append(entry);
    }
    return real;
}

// A text, a number or nothing: no dictionary or list, which no record's member is.
bool isPlainValue(const QVariant& value)
{
    return PropertyList::nestsWithin(value, 0);
}

// A record of the service that is no dictionary, or whose text, pin or point is a dictionary or a list, is
// none the app could show or send back, and one nested deeply enough would keep the whole list out of the
// preferences: it is left out, the others are kept.
bool isDownloadedRecord(const QVariant& item, bool withPoint)
{
    if (item.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entry = item.toMap();
    const bool plain = isPlainValue(entry.value(kAddr)) && isPlainValue(entry.value(kPin));
    return plain && (!withPoint || (isPlainValue(entry.value(kLat)) && isPlainValue(entry.value(kLng))));
}

QVariantList downloaded(const QVariant& value, bool withPoint)
{
    QVariantList list;
    for (const QVariant& item : value.toList()) {
        if (!isDownloadedRecord(item, withPoint)) {
            qCWarning(lcPreferences) << "a downloaded place that is no record of texts and numbers was left out";
            continue;
        }
        const QVariantMap entry = item.toMap();
        if (entry.contains(kPin) && CnHelper::isNull(entry.value(kPin)))
            continue;
        // The service's records always carry every member; one that does not is filled, not refused.
        QVariantMap copy { { kAddr, entry.value(kAddr, QString()) }, { kPin, entry.value(kPin, 0) } };
        if (withPoint) {
            copy.insert(kLat, entry.value(kLat, 0.0));
            copy.insert(kLng, entry.value(kLng, 0.0));
        }
        const bool frontOfUnpinned = isPinned(copy) && !list.isEmpty() && !isPinned(list.last());
        if (frontOfUnpinned)
            list.prepend(copy);
        else
            list.append(copy);
    }
    return list;
}

bool isList(const QVariant& value)
{
    return !CnHelper::isNull(value) && value.typeId() == QMetaType::QVariantList;
}

// A downloaded history of which nothing could be kept is as a malformed reply: the stored one stays. A history
// that came empty is stored empty.
void storeDownloaded(const QVariant& value, bool withPoint, const QString& key)
{
    if (!isList(value))
        return;
    const QVariantList kept = downloaded(value, withPoint);
    if (kept.isEmpty() && !value.toList().isEmpty()) {
        qCWarning(lcPreferences) << "a downloaded history of which nothing could be kept left the stored one";
        return;
    }
    store(kept, key);
}

// A type's places from the service: element 0, the place called, is a record of plain values, and the whole
// array fits into the preferences (further elements go back to the service as they came). A type that is not
// is left out, so it cannot keep the others out of the preferences.
bool isDownloadedPlaces(const QString& key, const QVariant& value)
{
    if (!isList(value) || value.toList().isEmpty())
        return false;
    const QVariant place = value.toList().constFirst();
    if (place.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap record = place.toMap();
    const bool plain = std::all_of(kPlaceKeys.cbegin(), kPlaceKeys.cend(),
        [&record](const QString& member) { return isPlainValue(record.value(member)); });
    return plain && UserDefaults::canStore(QVariantMap { { key, value } });
}

// A type the service holds a place for: present, not null and not an empty list.
bool isOfferedPlaces(const QVariant& value)
{
    return !CnHelper::isNull(value) && !(isList(value) && value.toList().isEmpty());
}

// The whole store from the service. A type the reply holds no place for is cleared, as one it leaves out; a
// reply of which no type's places could be kept is as a malformed one and leaves the stored places.
void storeDownloadedPlaces(const QVariantMap& reply)
{
    QVariantMap places;
    bool refused = false;
    for (const QString& key : kQuickCallKeys) {
        const QVariant value = reply.value(key);
        if (isDownloadedPlaces(key, value)) {
            places.insert(key, value);
        } else if (isOfferedPlaces(value)) {
            refused = true;
            qCWarning(lcPreferences) << "downloaded quick-call places that cannot be kept were left out:" << key;
        }
    }
    if (places.isEmpty() && refused)
        return;
    store(places, PinHelper::kQuickLocationKey);
}

int pin(QVariantList& list, int index)
{
    QVariantMap entry = list.at(index).toMap();
    entry.insert(kPin, 1);
    list.removeAt(index);
    list.prepend(entry);
    return 0;
}

int unpin(QVariantList& list, int index)
{
    QVariantMap entry = list.at(index).toMap();
    entry.insert(kPin, 0);
    list.removeAt(index);
    int target = index;
    while (target < list.size() && isPinned(list.at(target)))
        ++target;
    list.insert(target, entry);
    return target;
}

// A stored list may break the pinned-first order (an older client's list, damaged settings). Putting the
// pinned entries back in front, each part in its own order, keeps the rules below from dropping a pinned
// place as if it were the oldest unpinned one.
void restorePinnedFirst(QVariantList& list)
{
    std::stable_partition(list.begin(), list.end(), isPinned);
}

struct Scan
{
    int sameText = -1;
    int lastPinned = -1;
    int pinned = 0;
};

Scan scan(const QVariantList& list, const QString& text)
{
    Scan result;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toMap().value(kAddr).toString() == text)
            result.sameText = i;
        if (isPinned(list.at(i))) {
            result.lastPinned = i;
            ++result.pinned;
        }
    }
    return result;
}

// A chosen entry takes the published text; where the list holds it, its row is the one used again.
int renameChosen(QVariantList& list, const QVariantMap& chosen, const QString& text)
{
    QVariantMap renamed = chosen;
    const QString oldText = chosen.value(kAddr).toString();
    if (oldText != text) {
        MagicFromAddr::defaultInstance()->changeMagicAddrWithNewAddr(oldText, text);
        renamed.insert(kAddr, text);
    }
    int index = list.indexOf(chosen);
    if (index < 0)
        index = list.indexOf(renamed);
    if (index >= 0)
        list[index] = renamed;
    return index;
}

// Where an unpinned entry goes: right after the pinned ones, never past the end of the list.
int afterPinned(const QVariantList& list, int lastPinned)
{
    return qMin(lastPinned + 1, int(list.size()));
}

void useAgain(QVariantList& list, int index, int lastPinned)
{
    const QVariant entry = list.takeAt(index);
    list.insert(isPinned(entry) ? 0 : afterPinned(list, lastPinned), entry);
}

void addNew(QVariantList& list, const Scan& found, const QString& text, const QVariant& lat, const QVariant& lng)
{
    // With every slot pinned there is no room: a pinned place is never dropped for a new text.
    if (found.pinned >= PinHelper::kMaxPinned && !list.isEmpty())
        return;
    if (list.size() >= PinHelper::kMaxFromEntries)
        list.removeLast();
    list.insert(afterPinned(list, found.lastPinned),
        QVariantMap { { kAddr, text }, { kLat, lat }, { kLng, lng }, { kPin, 0 } });
}

QString quickCallKey(int type)
{
    if (type == PinHelper::QuickCallWork || type == PinHelper::QuickCallFrequent)
        return kQuickCallKeys.at(type);
    return kQuickCallKeys.at(PinHelper::QuickCallHome);
}

QString warnKey(const QString& uid)
{
    return uid + QStringLiteral("QuickCallTaxiWarn");
}

QString lastOrderCityKey(const QString& uid)
{
    return uid + QStringLiteral("_LastOrderCity");
}

} // namespace

std::optional<QVariantList> PinHelper::getFromArray()
{
    return storedList(kFromKey);
}

QVariantList PinHelper::getMutableFromArray()
{
    return getFromArray().value_or(QVariantList());
}

bool PinHelper::needSynchronizeAddr()
{
    return getMutableFromArray().isEmpty();
}

void PinHelper::setFromAddr(const QVariant& list)
{
    storeDownloaded(list, true, kFromKey);
}

void PinHelper::setFromAddr2(const QVariant& list)
{
    if (!CnHelper::isNull(list))
        store(list, kFromKey);
}

int PinHelper::setPinForFromAddrAtIndexPinEnable(QVariantList& list, int index, bool pinEnable)
{
    if (index < 0 || index >= list.size())
        return -1;
    if (pinEnable && pinnedCount(list, index) >= kMaxPinned)
        return -1;
    const int moved = pinEnable ? pin(list, index) : unpin(list, index);
    if (pinEnable) {
        const QVariantMap entry = list.at(moved).toMap();
        MagicFromAddr::defaultInstance()->addMagicAddrWithLatWithLngSetPin(
            entry.value(kAddr).toString(), entry.value(kLat).toDouble(), entry.value(kLng).toDouble(), true);
    }
    store(realFromEntries(list), kFromKey);
    return moved;
}

void PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem(const QString& text, const QVariant& lat,
    const QVariant& lng, QVariantList* list, const std::optional<QVariantMap>& changeItem)
{
    if (!list)
        return;
    restorePinnedFirst(*list);
    const Scan found = scan(*list, text);
    const int chosen = changeItem ? renameChosen(*list, *changeItem, text) : -1;
    const int used = chosen >= 0 ? chosen : found.sameText;
    if (used >= 0)
        useAgain(*list, used, found.lastPinned);
    else
        addNew(*list, found, text, lat, lng);
    setFromAddr2(realFromEntries(*list));
}

void PinHelper::clearFromAddr()
{
    remove(kFromKey);
}

void PinHelper::convertFromLocation()
{
    std::optional<QVariantList> list = getFromArray();
    if (!list)
        return;
    for (QVariant& item : *list) {
        QVariantMap entry = item.toMap();
        if (!entry.contains(QStringLiteral("address_detail")))
            return;
        entry.insert(kAddr, entry.take(QStringLiteral("address_detail")));
        entry.insert(kLat, entry.take(QStringLiteral("latitude")));
        entry.insert(kLng, entry.take(QStringLiteral("longitude")));
        item = entry;
    }
    store(*list, kFromKey);
}

std::optional<QVariantList> PinHelper::getToArray()
{
    return storedList(kToKey);
}

QVariantList PinHelper::getMutableToArray()
{
    return getToArray().value_or(QVariantList());
}

void PinHelper::setToAddr(const QVariant& list)
{
    storeDownloaded(list, false, kToKey);
}

void PinHelper::setToAddr2(const QVariant& list)
{
    if (!CnHelper::isNull(list))
        store(list, kToKey);
}

int PinHelper::setPinForToAddrAtIndexPinEnable(QVariantList& list, int index, bool pinEnable)
{
    if (index < 0 || index >= list.size())
        return -1;
    const int moved = pinEnable ? pin(list, index) : unpin(list, index);
    store(list, kToKey);
    return moved;
}

void PinHelper::clearToAddr()
{
    remove(kToKey);
}

std::optional<QVariantList> PinHelper::getQuickCallTaxiLocation(int type)
{
    const QVariant places = defaults()->dictionaryForKey(kQuickLocationKey).value(quickCallKey(type));
    if (places.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return places.toList();
}

void PinHelper::saveLocationSelIndex(const std::optional<QVariantMap>& place, int index)
{
    if (index == -1) {
        if (place)
            storeDownloadedPlaces(*place);
        else
            remove(kQuickLocationKey);
        return;
    }
    const QString key = quickCallKey(index);
    const bool exists = defaults()->contains(kQuickLocationKey);
    QVariantMap places = defaults()->dictionaryForKey(kQuickLocationKey);
    if (!place) {
        if (exists && places.remove(key) > 0)
            store(places, kQuickLocationKey);
        return;
    }
    // The search panel always names the place; a place without a name could not be shown on its button.
    if (!place->contains(QStringLiteral("name")))
        return;
    const QVariantMap record { { kLat, place->value(kLat).toDouble() }, { kLng, place->value(kLng).toDouble() },
        { kAddr, place->value(QStringLiteral("name")).toString() },
        { kDesc, place->value(QStringLiteral("address")).toString() } };
    QVariantList typePlaces = places.value(key).toList();
    if (typePlaces.isEmpty())
        typePlaces.append(record);
    else
        typePlaces[0] = record;
    places.insert(key, typePlaces);
    store(places, kQuickLocationKey);
}

bool PinHelper::needSynchronizeQuickLocation()
{
    return defaults()->dictionaryForKey(kQuickLocationKey).isEmpty();
}

void PinHelper::clearQuickLocation()
{
    remove(kQuickLocationKey);
}

bool PinHelper::isNeedWarnQuickCallTaxi(const QString& uid)
{
    return !defaults()->contains(warnKey(uid)) || defaults()->integerForKey(warnKey(uid)) < kWarnQuickCallTimes;
}

void PinHelper::setWarnQuickCallTaxi(const QString& uid)
{
    const QString key = warnKey(uid);
    store(defaults()->contains(key) ? defaults()->integerForKey(key) + 1 : qint64(1), key);
}

void PinHelper::saveLastOrderCityUid(const QString& city, const QString& uid)
{
    if (!city.isEmpty())
        defaults()->setObjectForKey(city, lastOrderCityKey(uid));
}

std::optional<QString> PinHelper::getLastOrderCity(const QString& uid)
{
    if (!defaults()->contains(lastOrderCityKey(uid)))
        return std::nullopt;
    return defaults()->stringForKey(lastOrderCityKey(uid));
}

void PinHelper::clearLastOrderCity(const QString& uid)
{
    remove(lastOrderCityKey(uid));
}

void PinHelper::clearUserProfile()
{
    remove(kUpdateDeclinedKey);
}

QVariantMap PinHelper::passengersRecords()
{
    QVariantMap records;
    for (const QString& key : passengersKeys()) {
        if (defaults()->contains(key))
            records.insert(key, defaults()->objectForKey(key));
    }
    return records;
}

void PinHelper::putBackPassengersRecords(const QVariantMap& records)
{
    for (const QString& key : passengersKeys()) {
        if (records.contains(key))
            defaults()->setObjectForKey(records.value(key), key);
        else
            defaults()->removeObjectForKey(key);
    }
    defaults()->synchronize();
}

void PinHelper::forgetPassengersRecords()
{
    putBackPassengersRecords({});
}

} // namespace lantu
