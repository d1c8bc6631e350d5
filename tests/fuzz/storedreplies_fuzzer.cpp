// Feeds arbitrary bytes, as a reply of the service that the app keeps, to the reader that keeps it (the
// input's first byte picks one): the client configuration, the cities' switches, a city's popular
// destinations, the downloaded address histories and quick-call places, and the answer to an invitation
// of contacts. Each input starts over a signed-in passenger's preferences. After the reader has stored the
// reply, the preferences file must hold what this run's store holds, the session and the passenger's other
// preferences among it, as the next start reads it; what a reader hands on must agree with what it stored. What
// a reader keeps is weighed against what the file can hold (its writer and reader), against the shape of what
// the app keeps and against what was kept before the reply: a reply of which nothing can be kept (no entry of
// the shape the app keeps, or none the file can hold) leaves that.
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
// The histories and the quick-call places a start before this one kept.
const QVariantList kStoredPickUps { QVariantMap { { QStringLiteral("addr"), QStringLiteral("文三路") },
    { QStringLiteral("lat"), 30.1 }, { QStringLiteral("lng"), 120.1 }, { QStringLiteral("pin"), 1 } } };
const QVariantList kStoredDestinations { QVariantMap {
    { QStringLiteral("addr"), QStringLiteral("西湖") }, { QStringLiteral("pin"), 0 } } };
const QVariantMap kStoredPlaces { { QStringLiteral("homecfg"),
    QVariantList { QVariantMap { { QStringLiteral("lat"), 30.1 }, { QStringLiteral("lng"), 120.1 },
        { QStringLiteral("addr"), QStringLiteral("家") }, { QStringLiteral("desc"), QStringLiteral("文三路") } } } } };
const QStringList kQuickCallTypes { QStringLiteral("homecfg"), QStringLiteral("workarray"),
    QStringLiteral("freqarray") };
const QStringList kPlaceMembers { QStringLiteral("lat"), QStringLiteral("lng"), QStringLiteral("addr"),
    QStringLiteral("desc") };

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

// The entries of a list that are dictionaries the file can hold replace the kept list, in their order; anything
// else, or a list of which no entry can be kept, leaves the kept one in place.
void cities(const QVariantMap& reply, const QString& city)
{
    CityConfigHelper::setCityConfigArray(kStoredCities);
    const QVariant received = reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("cityinfo"));
    CityConfigHelper::setCityConfigArray(received);
    QVariantList expected = kStoredCities;
    if (received.typeId() == QMetaType::QVariantList) {
        QVariantList fitting;
        for (const QVariant& entry : received.toList()) {
            if (entry.typeId() == QMetaType::QVariantMap && fitsTheFile(QVariantList { entry }))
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

bool isPlain(const QVariant& value)
{
    return NestedValue::levelsOf(value) == 0;
}

// A downloaded record the app can keep: a dictionary whose text and pin (a pick-up's also its point) are each a
// text, a number or nothing, and whose pin is not null.
bool isKeptRecord(const QVariant& record, bool withPoint)
{
    if (record.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entry = record.toMap();
    QStringList members { QStringLiteral("addr"), QStringLiteral("pin") };
    if (withPoint)
        members << QStringLiteral("lat") << QStringLiteral("lng");
    const bool plain = std::all_of(
        members.cbegin(), members.cend(), [&entry](const QString& key) { return isPlain(entry.value(key)); });
    const QVariant pin = entry.value(QStringLiteral("pin"));
    return plain && !(entry.contains(QStringLiteral("pin")) && pin.typeId() == QMetaType::Nullptr);
}

// A downloaded list replaces the kept one with the records the app can keep, the pinned places first and every
// place with its text and pin (a pick-up also its point), each a text or a number. Anything that is no list, or
// a list of which no record can be kept, leaves the kept one; a list that came empty is stored empty.
void checkPlaces(
    const QVariant& downloaded, const std::optional<QVariantList>& places, const QVariantList& before, bool withPoint)
{
    check(places.has_value());
    if (!places)
        return;
    const QVariantList received = downloaded.toList();
    const auto keptCount = std::count_if(received.cbegin(), received.cend(),
        [withPoint](const QVariant& record) { return isKeptRecord(record, withPoint); });
    if (downloaded.typeId() != QMetaType::QVariantList || (keptCount == 0 && !received.isEmpty())) {
        check(written(*places) == written(before));
        return;
    }
    check(places->size() == keptCount);
    bool pinned = true;
    for (const QVariant& place : *places) {
        check(!isPinned(place) || pinned);
        pinned = isPinned(place);
        const QVariantMap entry = place.toMap();
        check(entry.contains(QStringLiteral("addr")) && entry.contains(QStringLiteral("pin")));
        check(!withPoint || (entry.contains(QStringLiteral("lat")) && entry.contains(QStringLiteral("lng"))));
        check(std::all_of(entry.cbegin(), entry.cend(), isPlain));
    }
}

void addressHistories(const QVariantMap& reply)
{
    PinHelper::setFromAddr2(kStoredPickUps);
    PinHelper::setToAddr2(kStoredDestinations);
    const QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    PinHelper::setFromAddr(result.value(QStringLiteral("fromarray")));
    PinHelper::setToAddr(result.value(QStringLiteral("toarray")));
    checkPlaces(result.value(QStringLiteral("fromarray")), PinHelper::getFromArray(), kStoredPickUps, true);
    checkPlaces(result.value(QStringLiteral("toarray")), PinHelper::getToArray(), kStoredDestinations, false);
}

// A type's places the app can keep: a list whose first place is a dictionary of a text or a number (or nothing)
// for each of its members, all of which the file can hold in the places' own dictionary.
bool isKeptPlaces(const QString& key, const QVariant& value)
{
    const QVariantList places = value.toList();
    if (value.typeId() != QMetaType::QVariantList || places.isEmpty()
        || places.constFirst().typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap place = places.constFirst().toMap();
    const bool plain = std::all_of(kPlaceMembers.cbegin(), kPlaceMembers.cend(),
        [&place](const QString& member) { return isPlain(place.value(member)); });
    return plain && fitsTheFile(QVariantMap { { key, value } });
}

// A type the reply gives places: present, not null and not an empty list.
bool isGiven(const QVariant& value)
{
    return value.isValid() && value.typeId() != QMetaType::Nullptr
        && !(value.typeId() == QMetaType::QVariantList && value.toList().isEmpty());
}

// A result replaces the kept places with the types whose places the app can keep; a result of which every type
// it gave was left out leaves the kept places. The signed-in session hands over only a result that is a
// dictionary (anything else leaves them too).
void quickCallPlaces(const QVariantMap& reply)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    if (result.typeId() != QMetaType::QVariantMap)
        return;
    PinHelper::saveLocationSelIndex(kStoredPlaces, -1);
    PinHelper::saveLocationSelIndex(result.toMap(), -1);
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    QVariantMap expected;
    bool refused = false;
    for (const QString& key : kQuickCallTypes) {
        const QVariant value = result.toMap().value(key);
        if (isKeptPlaces(key, value))
            expected.insert(key, value);
        else
            refused = refused || isGiven(value);
    }
    const QVariantMap stored = defaults->dictionaryForKey(PinHelper::kQuickLocationKey);
    check(written(stored) == written(expected.isEmpty() && refused ? kStoredPlaces : expected));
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
