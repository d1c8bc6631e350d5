/*
 * Remembers the pick-up names the passenger typed, each with the point where it was used and a use
 * count, and suggests one for a nearby point. The list is kept ordered by weight, highest first,
 * and is capped at kMaxItems by dropping its last item. It is written to UserDefaults as a list of
 * maps after each change and read back on construction. getMagicAddrWithLng records the index it
 * suggested in m_modifyItem. A later addMagicAddrWithLatWithLngSetPin with a new name uses that
 * index to rename the suggested item, while sorting moves the index along with its item and
 * eviction clears it.
 */
#include "ride/MagicFromAddr.h"

#include "platform/InstanceSlot.h"
#include "platform/UserDefaults.h"

#include <QGeoCoordinate>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace lantu {

namespace {

const QString kAddrKey = QStringLiteral("KeyAddr");
const QString kLatKey = QStringLiteral("KeyLat");
const QString kLngKey = QStringLiteral("KeyLng");
const QString kWeightKey = QStringLiteral("KeyWeight");

// The slot is created on first use and shared by every caller of defaultInstance and
// setDefaultInstance.
InstanceSlot<MagicFromAddr>& slot()
{
    static InstanceSlot<MagicFromAddr> instance(SharedServices::Tier::Feature);
    return instance;
}

qint64 wholeMetres(const MagicAddrItem& item, double lat, double lng)
{
    // Distances are truncated to whole metres, so 12.9 m counts as 12.
    const double metres = QGeoCoordinate(item.lat, item.lng).distanceTo(QGeoCoordinate(lat, lng));
    return std::llabs(static_cast<qint64>(std::trunc(metres)));
}

} // namespace

MagicFromAddr::MagicFromAddr()
{
    load();
}

MagicFromAddr* MagicFromAddr::defaultInstance()
{
    return slot().get();
}

void MagicFromAddr::setDefaultInstance(MagicFromAddr* instance)
{
    slot().set(instance);
}

std::optional<QString> MagicFromAddr::getMagicAddrWithLng(double lat, double lng)
{
    // Reset on every call, so a miss also forgets an earlier suggestion.
    m_modifyItem = -1;
    // Starting one past the radius means only items at most kMatchRadiusMetres away can match.
    qint64 best = kMatchRadiusMetres + 1;
    for (int i = 0; i < m_magicAddrArray.size(); ++i) {
        const qint64 metres = wholeMetres(m_magicAddrArray.at(i), lat, lng);
        // The strict comparison keeps the first of several equal distances, the one earlier in the
        // list.
        if (metres < best) {
            best = metres;
            m_modifyItem = i;
        }
    }
    if (m_modifyItem < 0)
        return std::nullopt;
    return m_magicAddrArray.at(m_modifyItem).addr;
}

std::optional<MagicAddrItem> MagicFromAddr::modifyItem() const
{
    if (m_modifyItem < 0)
        return std::nullopt;
    return m_magicAddrArray.at(m_modifyItem);
}

void MagicFromAddr::addMagicAddrWithLatWithLngSetPin(const QString& addr, double lat, double lng, bool setPin)
{
    // Only a null string is ignored; an empty one is stored like any other.
    if (addr.isNull())
        return;
    const int known = containsAddr(addr);
    if (known >= 0) {
        MagicAddrItem& item = m_magicAddrArray[known];
        item.lat = lat;
        item.lng = lng;
        // A pin only moves the point. A real use also adds to the weight, drops the suggestion and
        // moves the item up.
        if (!setPin) {
            ++item.weight;
            clearModifyItem();
            sort(known);
        }
    } else if (!setPin && m_modifyItem >= 0) {
        // The passenger corrected the name on show: it takes the new text and point.
        const int corrected = m_modifyItem;
        m_magicAddrArray[corrected] = { addr, lat, lng, m_magicAddrArray.at(corrected).weight + 1 };
        clearModifyItem();
        sort(corrected);
    } else {
        append(addr, lat, lng);
    }
    // Saved after every branch, including a pin.
    save();
}

void MagicFromAddr::append(const QString& addr, double lat, double lng)
{
    // Makes room first, so the list never grows past kMaxItems; the new item starts last with
    // weight 1.
    evictLastWhenFull();
    m_magicAddrArray.append({ addr, lat, lng, 1 });
}

void MagicFromAddr::evictLastWhenFull()
{
    if (m_magicAddrArray.size() < kMaxItems)
        return;
    // A suggestion that points at the dropped item is forgotten rather than left past the end of
    // the list.
    if (m_modifyItem == m_magicAddrArray.size() - 1)
        clearModifyItem();
    m_magicAddrArray.removeLast();
}

void MagicFromAddr::changeMagicAddrWithNewAddr(const QString& oldAddr, const QString& newAddr)
{
    const int index = containsAddr(oldAddr);
    if (index >= 0)
        m_magicAddrArray[index].addr = newAddr;
    // Writes even when oldAddr was not found.
    save();
}

int MagicFromAddr::containsAddr(const QString& addr) const
{
    for (int i = 0; i < m_magicAddrArray.size(); ++i) {
        if (m_magicAddrArray.at(i).addr == addr)
            return i;
    }
    return -1;
}

void MagicFromAddr::sort(int index)
{
    if (index <= 0 || index >= m_magicAddrArray.size())
        return;
    const int weight = m_magicAddrArray.at(index).weight;
    int target = index;
    // Moves past every earlier item with equal or lower weight, so among ties the item just raised
    // goes first. Weights [5, 3, 3, 3] with index 3 just raised to 3 give a target of 1.
    while (target > 0 && m_magicAddrArray.at(target - 1).weight <= weight)
        --target;
    if (target == index)
        return;
    const bool movedOnShow = m_modifyItem == index;
    // The items from target to index - 1 each shift down one place, so a suggestion among them
    // follows its item, and the moved item's suggestion goes with it to target.
    if (m_modifyItem >= target && m_modifyItem < index)
        ++m_modifyItem;
    m_magicAddrArray.move(index, target);
    if (movedOnShow)
        m_modifyItem = target;
}

void MagicFromAddr::load()
{
    m_magicAddrArray.clear();
    clearModifyItem();
    const QVariantList stored = UserDefaults::standardUserDefaults()->arrayForKey(kStoreKey);
    for (const QVariant& value : stored) {
        const QVariantMap record = value.toMap();
        m_magicAddrArray.append({ record.value(kAddrKey).toString(), record.value(kLatKey).toDouble(),
            record.value(kLngKey).toDouble(), record.value(kWeightKey).toInt() });
    }
}

void MagicFromAddr::save()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // The key is removed first, so an empty list leaves no key at all.
    defaults->removeObjectForKey(kStoreKey);
    if (m_magicAddrArray.isEmpty())
        return;
    QVariantList stored;
    for (const MagicAddrItem& item : std::as_const(m_magicAddrArray)) {
        stored.append(QVariantMap { { kAddrKey, item.addr }, { kLatKey, item.lat }, { kLngKey, item.lng },
            { kWeightKey, qint64(item.weight) } });
    }
    defaults->setObjectForKey(stored, kStoreKey);
    defaults->synchronize();
}

} // namespace lantu
