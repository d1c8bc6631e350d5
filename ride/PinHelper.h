#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The passenger's address memory in the user defaults: the pick-up history ("userFromInfoArrayNew",
// entries {"addr", "lat", "lng", "pin"}), the destination history ("userToInfoArrayNew", entries {"addr",
// "pin"}), the quick-call places ("QuickCallTaxiLocation": "homecfg", "workarray", "freqarray", each an
// array whose element 0 is {"lat", "lng", "addr", "desc"}), the quick-call warning counter and the city of
// the last order. Both histories keep every pinned entry before every unpinned one. The same records go to
// and come from the service unchanged. Nothing is held in memory: every operation is one read-modify-write
// of one key. Never instantiated; main thread only.
class PinHelper final
{
public:
    static inline const QString kFromKey = QStringLiteral("userFromInfoArrayNew");
    static inline const QString kToKey = QStringLiteral("userToInfoArrayNew");
    static inline const QString kQuickLocationKey = QStringLiteral("QuickCallTaxiLocation");
    static constexpr int kMaxFromEntries = 10;
    static constexpr int kMaxPinned = 10;
    static constexpr int kWarnQuickCallTimes = 3;

    // Quick-call types; any other number means home.
    enum QuickCallType { QuickCallHome = 0, QuickCallWork = 1, QuickCallFrequent = 2 };

    // Pick-up history.
    static std::optional<QVariantList> getFromArray();
    static QVariantList getMutableFromArray();
    static bool needSynchronizeAddr();
    // The downloaded "fromarray": pinned entries to the front as they come; entries that are no dictionary,
    // have a null "pin" or a member that is a dictionary or a list are dropped. Nothing, null, or a list of
    // which every entry was dropped changes nothing; an empty list is stored.
    static void setFromAddr(const QVariant& downloaded);
    static void setFromAddr2(const QVariant& list);
    // Pins (to the head, registering a remembered name) or unpins (to the head of the unpinned part) the
    // entry of the screen's list at the index, stores the list and returns the entry's new index; -1 when
    // the index is outside the list or 10 entries are pinned already. Only real entries are stored.
    static int setPinForFromAddrAtIndexPinEnable(QVariantList& list, int index, bool pinEnable);
    // Records a published pick-up text in the screen's list and stores it; a null list does nothing.
    static void saveFromLocationWithLatWithLngSrcArrayChangeItem(const QString& text, const QVariant& lat,
        const QVariant& lng, QVariantList* list, const std::optional<QVariantMap>& changeItem);
    static void clearFromAddr();
    // Turns an older client's pick-up entries ({"address_detail", "latitude", "longitude", "pin"}) into the
    // current ones; a list already current is left alone.
    static void convertFromLocation();

    // Destination history: the pick-up operations' twins, without coordinates or remembered names.
    static std::optional<QVariantList> getToArray();
    static QVariantList getMutableToArray();
    static void setToAddr(const QVariant& downloaded);
    static void setToAddr2(const QVariant& list);
    static int setPinForToAddrAtIndexPinEnable(QVariantList& list, int index, bool pinEnable);
    static void clearToAddr();

    // Quick-call places.
    static std::optional<QVariantList> getQuickCallTaxiLocation(int type);
    // Index -1: the whole store from the downloaded "result" (nothing removes it; a type whose place is no
    // record of texts and numbers, or that the preferences could not hold, is left out, and a result of which
    // every type given was left out changes nothing); a type's index: set that place from the search panel's
    // {"name", "address", "lat", "lng"}, or remove it with nothing.
    static void saveLocationSelIndex(const std::optional<QVariantMap>& place, int index);
    static bool needSynchronizeQuickLocation();
    static void clearQuickLocation();

    // How many quick calls the passenger confirmed through the count-down.
    static bool isNeedWarnQuickCallTaxi(const QString& uid);
    static void setWarnQuickCallTaxi(const QString& uid);

    static void saveLastOrderCityUid(const QString& city, const QString& uid);
    static std::optional<QString> getLastOrderCity(const QString& uid);
    static void clearLastOrderCity(const QString& uid);

    // Forgets when the update reminder was last dismissed.
    static void clearUserProfile();

    // The records above that belong to the passenger (the histories, the quick-call places and the update reminder's
    // time), by key, as stored; those not stored are left out. Put back, they replace every one of them; forgotten,
    // they go together, in one write.
    static QVariantMap passengersRecords();
    static void putBackPassengersRecords(const QVariantMap& records);
    static void forgetPassengersRecords();

private:
    PinHelper() = delete;
};

} // namespace lantu
