#include "app/PassengerData.h"

#include "app/AddressMemory.h"
#include "app/Logging.h"
#include "foundation/CnLoginInfo.h"
#include "platform/UserDefaults.h"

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

bool PassengerData::forget()
{
    const bool held = !m_memory.passengersRecords().isEmpty();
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

void PassengerData::dropAside()
{
    for (const QString& name : defaults()->objectForKey(kAsideRecordsKey).toStringList())
        defaults()->removeObjectForKey(kAsideRecordPrefix + name);
    defaults()->removeObjectForKey(kAsideRecordsKey);
    defaults()->removeObjectForKey(kAsideOwnerKey);
}

} // namespace lantu
