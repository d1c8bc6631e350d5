#include "app/PassengerData.h"

#include "app/AddressMemory.h"
#include "app/Logging.h"
#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace lantu {

namespace {

UserDefaults* defaults()
{
    return UserDefaults::standardUserDefaults();
}

QString asideOwner()
{
    return defaults()->stringForKey(PassengerData::kAsideOwnerKey);
}

void setOwner(const QString& uid)
{
    defaults()->setObjectForKey(uid, PassengerData::kOwnerKey);
}

} // namespace

PassengerData::PassengerData(AddressMemory& memory)
    : m_memory(memory)
{
}

bool PassengerData::handOver(const QString& signedIn, const QString& kept)
{
    dropDamagedAside();
    const QString holder = owner();
    bool changed = false;
    if (!signedIn.isEmpty()) {
        if (holder != signedIn) {
            qCInfo(lcApp) << "the passenger's memory changes hands";
            changed = forget();
            changed = putBack(signedIn) || changed;
        }
        setOwner(signedIn);
        dropAside();
    } else if (!holder.isEmpty() && holder == kept) {
        setAside(kept);
        changed = forget();
    } else {
        changed = forget();
        setOwner(QString());
        if (kept.isEmpty() || asideOwner() != kept)
            dropAside();
    }
    defaults()->synchronize();
    return changed;
}

// Before anything recorded whose it was, it was the stored session's passenger's: every sign-in or sign-out since
// the app has been kept it that way.
QString PassengerData::owner() const
{
    if (defaults()->contains(kOwnerKey))
        return defaults()->stringForKey(kOwnerKey);
    return CnLoginInfo::storedSessionUid();
}

// The wallet's user id of the last quick sign-in goes with the rest; nobody reads it, so it is not set aside.
bool PassengerData::forget()
{
    const bool held = !m_memory.passengersRecords().isEmpty();
    defaults()->removeObjectForKey(SignInStore::kAliPayLoginUserIdKey);
    m_memory.forgetPassengersRecords();
    return held;
}

bool PassengerData::putBack(const QString& uid)
{
    if (asideOwner() != uid)
        return false;
    qCInfo(lcApp) << "the passenger's memory set aside is put back";
    QVariantMap records;
    for (const QString& name : defaults()->objectForKey(kAsideRecordsKey).toStringList())
        records.insert(name, defaults()->objectForKey(kAsideRecordPrefix + name));
    m_memory.putBackPassengersRecords(records);
    return true;
}

// On disk, with nobody as its holder, before the memory itself is forgotten.
void PassengerData::setAside(const QString& uid)
{
    qCInfo(lcApp) << "the passenger's memory is set aside for the next start";
    dropAside();
    const QVariantMap records = m_memory.passengersRecords();
    for (auto record = records.cbegin(); record != records.cend(); ++record)
        defaults()->setObjectForKey(record.value(), kAsideRecordPrefix + record.key());
    defaults()->setObjectForKey(QStringList(records.keys()), kAsideRecordsKey);
    defaults()->setObjectForKey(uid, kAsideOwnerKey);
    setOwner(QString());
    defaults()->synchronize();
}

// What is set aside is its owner, the names of its records and each record under its own key, as setAside() writes
// them together. Anything else (no owner, names that are not a list of texts, a name without its record) cannot be
// put back: it is dropped, as damaged preferences are.
void PassengerData::dropDamagedAside()
{
    const bool anyAside = defaults()->contains(kAsideOwnerKey) || defaults()->contains(kAsideRecordsKey);
    if (!anyAside || isAsideWhole())
        return;
    qCWarning(lcApp) << "the passenger's memory set aside could not be read; it is dropped";
    dropAside();
}

bool PassengerData::isAsideWhole()
{
    // Written, the names are a list of texts; read back from the file, a list of values that are texts.
    const QVariant names = defaults()->objectForKey(kAsideRecordsKey);
    const bool list = names.typeId() == QMetaType::QStringList || names.typeId() == QMetaType::QVariantList;
    if (asideOwner().isEmpty() || !list)
        return false;
    const QVariantList values = names.toList();
    return std::all_of(values.cbegin(), values.cend(), [](const QVariant& name) {
        return name.typeId() == QMetaType::QString && defaults()->contains(kAsideRecordPrefix + name.toString());
    });
}

// Every record under the prefix goes, also one that a damaged list of names no longer names.
void PassengerData::dropAside()
{
    for (const QString& key : defaults()->keys()) {
        if (key.startsWith(kAsideRecordPrefix))
            defaults()->removeObjectForKey(key);
    }
    defaults()->removeObjectForKey(kAsideRecordsKey);
    defaults()->removeObjectForKey(kAsideOwnerKey);
}

} // namespace lantu
