// Feeds arbitrary bytes, as a reply of the service that the app keeps, to the reader that keeps it (the
// input's first byte picks one): the client configuration, the cities' switches, a city's popular
// destinations, the downloaded address histories and quick-call places, and the answer to an invitation
// of contacts. Each input starts over a signed-in passenger's preferences. After the reader has stored the
// reply, the preferences file must hold what this run's store holds, the session and the passenger's other
// preferences among it, as the next start reads it; what a reader hands on must agree with what it stored. What
// a reader keeps is weighed against what the file can hold (its writer and reader) and against what was kept
// before the reply: a reply, or the part of it, that the file cannot hold leaves that.
#include "app/SignInStore.h"
#include "foundation/CityConfigHelper.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "platform/Json.h"
#include "platform/PropertyList.h"
#include "promo/ContactInvitation.h"
#include "ride/ClientConfigStore.h"
#include "ride/DestinationMemory.h"
#include "ride/PinHelper.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/MemoryTempFolder.h"
#include "tests/fuzz/SignedInPassenger.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

using Passenger = SignedInPassenger;

const TKAddressBook kFirstContact { 11, QStringLiteral("甲"), QStringLiteral("13800001111"), 0 };
const TKAddressBook kSameNumber { 12, QStringLiteral("乙"), QStringLiteral("+8613800001111"), 0 };
// The configuration and the cities' switches a start before this one kept.
const QVariantMap kStoredConfig { { QStringLiteral("penb"), QStringLiteral("0") } };
const QVariantList kStoredCities { QVariantMap {
    { CityConfigHelper::kCityName, QStringLiteral("杭州") }, { CityConfigHelper::kVoiceOrder, false } } };

// The keys these readers write, and those of the session and the passenger's other preferences.
const QString kKeptKeys[] = { SignInStore::kLastMobileKey, ContactInvitation::kInvitedListKey,
    ClientConfigStore::kStoreKey, CityConfigHelper::kStoreKey, PinHelper::kFromKey, PinHelper::kToKey,
    PinHelper::kQuickLocationKey, Passenger::kUidKey, Passenger::kIdxKey };

// What the writer makes of a value: two values the store keeps alike write the same bytes.
QByteArray written(const QVariant& value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PropertyList::write(buffer, value);
    return bytes;
}

// Whether the preferences' file can hold the value under a key of its own dictionary: the writer writes it, and
// the reader reads it back as the next start reads the file.
bool fitsTheFile(const QVariant& value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PropertyList::write(buffer, QVariantMap { { QStringLiteral("key"), value } }))
        return false;
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    return PropertyList::read(buffer).has_value();
}

QVariantMap kept(UserDefaults& defaults)
{
    QVariantMap values;
    for (const QString& key : kKeptKeys) {
        if (defaults.contains(key))
            values.insert(key, defaults.objectForKey(key));
    }
    return values;
}

QVariantMap kept(const QVariantMap& file)
{
    QVariantMap values;
    for (const QString& key : kKeptKeys) {
        if (file.contains(key))
            values.insert(key, file.value(key));
    }
    return values;
}

// A configuration is a dictionary that fits as a value of the preferences' own dictionary; anything else leaves
// the kept one in place.
void clientConfig(const QVariantMap& reply)
{
    UserDefaults::standardUserDefaults()->setObjectForKey(kStoredConfig, ClientConfigStore::kStoreKey);
    const QVariant result = reply.value(QStringLiteral("result"));
    const bool taken = result.typeId() == QMetaType::QVariantMap && fitsTheFile(result);
    const QVariantMap held = ClientConfigStore::getClientConfig(ClientConfigStore::configurationOf(result));
    check(written(held) == written(taken ? result : QVariant(kStoredConfig)));
}

// The entries of a list that the file can hold replace the kept list, in their order; anything else, or a list of
// which no entry can be kept, leaves the kept one in place.
void cities(const QVariantMap& reply, const QString& city)
{
    CityConfigHelper::setCityConfigArray(kStoredCities);
    const QVariant received = reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("cityinfo"));
    CityConfigHelper::setCityConfigArray(received);
    QVariantList expected = kStoredCities;
    if (received.typeId() == QMetaType::QVariantList) {
        QVariantList fitting;
        for (const QVariant& entry : received.toList()) {
            if (fitsTheFile(QVariantList { entry }))
                fitting.append(entry);
        }
        if (!fitting.isEmpty() || received.toList().isEmpty())
            expected = fitting;
    }
    const std::optional<QVariantList> stored = CityConfigHelper::getCityConfigArray();
    check(stored && written(*stored) == written(expected));
    check(!CityConfigHelper::getCityValue(city).isEmpty());
}

void popularDestinations(const QVariantMap& reply, const QString& city)
{
    const std::optional<QStringList> texts = DestinationMemory::writeCache(city, reply.value(QStringLiteral("result")));
    const std::optional<QStringList> cached = DestinationMemory::readCache(city);
    if (!texts || city.isEmpty())
        return;
    check(cached && written(QVariant(*cached)) == written(QVariant(*texts)));
}

bool isPinned(const QVariant& entry)
{
    return entry.toMap().value(QStringLiteral("pin")).toInt() == 1;
}

// A downloaded list is stored, whatever its records: the pinned places come first, and every place has its text
// and pin (a pick-up also its point), each a text or a number.
void checkPlaces(const QVariant& downloaded, const std::optional<QVariantList>& places, bool withPoint)
{
    check(places.has_value() == (downloaded.typeId() == QMetaType::QVariantList));
    if (!places)
        return;
    bool pinned = true;
    for (const QVariant& place : *places) {
        check(!isPinned(place) || pinned);
        pinned = isPinned(place);
        const QVariantMap entry = place.toMap();
        check(entry.contains(QStringLiteral("addr")) && entry.contains(QStringLiteral("pin")));
        check(!withPoint || (entry.contains(QStringLiteral("lat")) && entry.contains(QStringLiteral("lng"))));
        check(std::all_of(
            entry.cbegin(), entry.cend(), [](const QVariant& member) { return NestedValue::levelsOf(member) == 0; }));
    }
}

void addressHistories(const QVariantMap& reply)
{
    const QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    PinHelper::setFromAddr(result.value(QStringLiteral("fromarray")));
    PinHelper::setToAddr(result.value(QStringLiteral("toarray")));
    checkPlaces(result.value(QStringLiteral("fromarray")), PinHelper::getFromArray(), true);
    checkPlaces(result.value(QStringLiteral("toarray")), PinHelper::getToArray(), false);
}

void quickCallPlaces(const QVariantMap& reply)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    const bool dictionary = result.typeId() == QMetaType::QVariantMap;
    PinHelper::saveLocationSelIndex(dictionary ? std::optional(result.toMap()) : std::nullopt, -1);
    check(UserDefaults::standardUserDefaults()->contains(PinHelper::kQuickLocationKey) == dictionary);
    for (int type = PinHelper::QuickCallHome; type <= PinHelper::QuickCallFrequent; ++type) {
        if (const std::optional<QVariantList> places = PinHelper::getQuickCallTaxiLocation(type))
            check(!places->isEmpty() && places->constFirst().typeId() == QMetaType::QVariantMap);
    }
}

// Only an answer to the invitation marks the contacts it was sent for; anything else keeps them chosen.
void invitation(const QVariantMap& reply)
{
    ContactInvitation invitation;
    invitation.selectContactWithPerson(kFirstContact);
    invitation.selectContactWithPerson(kSameNumber);
    const std::optional<ContactInvitation::Request> request = invitation.prepare(ClientConfigStore::defaults());
    check(request && request->numbers == kFirstContact.mobile);
    const bool answered
        = reply.value(QStringLiteral("code")).toLongLong() == 0 && commandOf(reply) == ServiceCommand::ContactShare;
    if (answered) {
        invitation.replyReceived();
    } else {
        ContactInvitation::failure(ServiceError::apiError(reply));
        invitation.failed();
    }
    for (const TKAddressBook& contact : { kFirstContact, kSameNumber }) {
        check(invitation.isInvited(contact.recordID) == answered);
        check(invitation.isSelected(contact.recordID) == !answered);
    }
    check(invitation.isInvited(Passenger::kInvitedContact) && !invitation.isPending());
}

void read(int reader, const QVariantMap& reply, const QString& city)
{
    switch (reader) {
    case 0:
        clientConfig(reply);
        break;
    case 1:
        cities(reply, city);
        break;
    case 2:
        popularDestinations(reply, city);
        break;
    case 3:
        addressHistories(reply);
        break;
    case 4:
        quickCallPlaces(reply);
        break;
    default:
        invitation(reply);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    useMemoryTempFolder();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int reader = input.ConsumeIntegralInRange(0, 5);
    const std::string cityBytes = input.ConsumeRandomLengthString(32);
    const QString city = QString::fromUtf8(cityBytes.data(), qsizetype(cityBytes.size()));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::optional<QVariantMap> reply = Json::parseObject(QByteArray(rest.data(), qsizetype(rest.size())));
    if (!reply)
        return 0;

    TestEnvironment env;
    Passenger::signIn(env);
    read(reader, *reply, city);
    env.defaults().synchronize();
    const QVariantMap held = kept(env.defaults());

    // The next start reads the file as this does (a second store over the same file in this process would be
    // served from QSettings' cache of the file instead). A value nested deeper than the reader reads is refused
    // where it enters, so the next start finds the session and every other key.
    const std::optional<QVariantMap> file = PropertyList::readDictionaryFile(env.defaults().filePath());
    check(file.has_value());
    check(written(kept(*file)) == written(held));
    check(file->value(SignInStore::kLastMobileKey) == Passenger::kMobile
        && file->value(Passenger::kUidKey) == Passenger::kUid);
    const QVariantMap invited = file->value(ContactInvitation::kInvitedListKey).toMap();
    check(invited.contains(ContactInvitation::key(Passenger::kInvitedContact)));
    check(invited.contains(ContactInvitation::key(kFirstContact.recordID))
        == invited.contains(ContactInvitation::key(kSameNumber.recordID)));
    return 0;
}
