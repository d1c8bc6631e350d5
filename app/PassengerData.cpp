#include "app/PassengerData.h"

#include "app/AddressMemory.h"
#include "app/Logging.h"
#include "foundation/CnLoginInfo.h"
#include "platform/UserDefaults.h"

namespace lantu {

namespace {

const QString kUidField = QStringLiteral("uid");
const QString kRecordsField = QStringLiteral("records");

UserDefaults* defaults()
{
    return UserDefaults::standardUserDefaults();
}

void setOwner(const QString& uid)
{
    defaults()->setObjectForKey(uid, PassengerData::kOwnerKey);
    defaults()->removeObjectForKey(PassengerData::kAsideKey);
    defaults()->synchronize();
}

} // namespace

PassengerData::PassengerData(AddressMemory& memory)
    : m_memory(memory)
{
}

bool PassengerData::handOver(const QString& signedIn, const QString& kept)
{
    const QString holder = owner();
    if (!signedIn.isEmpty()) {
        if (holder == signedIn) {
            setOwner(signedIn);
            return false;
        }
        qCInfo(lcApp) << "the passenger's memory changes hands";
        const bool forgotten = forget();
        const bool putBackNow = putBack(signedIn);
        setOwner(signedIn);
        return forgotten || putBackNow;
    }
    if (!holder.isEmpty() && holder == kept) {
        setAside(kept);
        return forget();
    }
    const bool forgotten = forget();
    if (defaults()->dictionaryForKey(kAsideKey).value(kUidField).toString() == kept && !kept.isEmpty()) {
        defaults()->setObjectForKey(QString(), kOwnerKey);
        defaults()->synchronize();
    } else {
        setOwner(QString());
    }
    return forgotten;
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
    m_memory.clearFromAddr();
    m_memory.clearToAddr();
    m_memory.clearQuickLocation();
    m_memory.clearUserProfile();
    return held;
}

bool PassengerData::putBack(const QString& uid)
{
    const QVariantMap aside = defaults()->dictionaryForKey(kAsideKey);
    if (aside.value(kUidField).toString() != uid)
        return false;
    qCInfo(lcApp) << "the passenger's memory set aside is put back";
    m_memory.putBackPassengersRecords(aside.value(kRecordsField).toMap());
    return true;
}

// On disk, with nobody as its holder, before the memory itself is forgotten.
void PassengerData::setAside(const QString& uid)
{
    qCInfo(lcApp) << "the passenger's memory is set aside for the next start";
    defaults()->setObjectForKey(
        QVariantMap { { kUidField, uid }, { kRecordsField, m_memory.passengersRecords() } }, kAsideKey);
    defaults()->setObjectForKey(QString(), kOwnerKey);
    defaults()->synchronize();
}

} // namespace lantu
