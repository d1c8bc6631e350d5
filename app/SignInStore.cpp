/*
 * Keeps what a sign-in leaves behind, using two stores. The account singleton holds the session.
 * The user defaults hold the last mobile number, the region and the wallet user id. Both
 * storeSession and refreshSession first check the reply and change nothing when it fails. The
 * passenger record and the "idx" are screened by passengerRecordOf and accountIndexOf before any
 * of them is written. Every reply value read as text goes through textOf, so numeric ids and text
 * ids compare alike.
 */
#include "app/SignInStore.h"

#include "app/SignInLogging.h"
#include "app/SignInRules.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

namespace lantu {

namespace {

const QString kCountryCodeField = QStringLiteral("countrycode");

// An empty stored value is replaced by the fallback and written back at once, so later reads find
// it stored.
QString storedOrDefault(UserDefaults* defaults, const QString& key, const QString& fallback)
{
    const QString stored = defaults->stringForKey(key);
    if (!stored.isEmpty())
        return stored;
    defaults->setObjectForKey(fallback, key);
    defaults->synchronize();
    return fallback;
}

} // namespace

bool SignInStore::isUsableAccount(const QVariantMap& result)
{
    // The pid goes through textOf first, so a numeric pid of 42 is checked as "42"; a pid that is
    // neither text nor a whole number becomes empty.
    return CnLoginInfo::isAcceptableUid(textOf(result.value(QStringLiteral("pid"))))
        && !textOf(result.value(QStringLiteral("token"))).isEmpty();
}

bool SignInStore::storeSession(const QVariantMap& result)
{
    if (!isUsableAccount(result)) {
        qCWarning(lcSignIn) << "a sign-in reply without a usable account was not stored";
        return false;
    }
    // The record's fields go onto the account before signInSucceeded receives the pid, the token,
    // the idx (an invalid QVariant when refused or absent) and an empty fourth field. Its answer
    // becomes this method's result.
    CnLoginInfo* account = CnLoginInfo::instance();
    const QVariantMap person = passengerRecordOf(result);
    account->setTitle(textOf(person.value(QStringLiteral("title"))));
    account->setCredit(person.value(QStringLiteral("credit")));
    account->setTaxiCount(person.value(QStringLiteral("taxicount")));
    account->setMobile(textOf(person.value(QStringLiteral("mob"))));
    account->setPersonInfo(person);
    return account->signInSucceeded({ textOf(result.value(QStringLiteral("pid"))),
        textOf(result.value(QStringLiteral("token"))), accountIndexOf(result).value_or(QVariant()), QString() });
}

bool SignInStore::isUsableRefresh(const QVariantMap& result)
{
    // With a "pid", the reply must be a usable account for the passenger now signed in. For
    // example, uid "42" with a pid of 42 as a number passes.
    if (result.contains(QStringLiteral("pid"))) {
        return isUsableAccount(result) && textOf(result.value(QStringLiteral("pid"))) == CnLoginInfo::instance()->uid();
    }
    // Without a "pid", only a present but empty token fails: {} passes, {"token": ""} fails, and
    // {"token": 5} passes as "5".
    return !result.contains(QStringLiteral("token")) || !textOf(result.value(QStringLiteral("token"))).isEmpty();
}

bool SignInStore::refreshSession(const QVariantMap& result)
{
    if (!isUsableRefresh(result)) {
        qCWarning(lcSignIn) << "a session check without a usable account changed nothing stored";
        return false;
    }
    CnLoginInfo* account = CnLoginInfo::instance();
    if (const std::optional<QVariant> idx = accountIndexOf(result))
        account->setIdx(*idx);
    if (result.contains(QStringLiteral("token")))
        account->setToken(textOf(result.value(QStringLiteral("token"))));
    const QVariantMap person = passengerRecordOf(result);
    // The record is set even when the reply had none, so it becomes {"countrycode": "86"}.
    account->setPersonInfo(person);
    if (person.contains(QStringLiteral("title")))
        account->setTitle(textOf(person.value(QStringLiteral("title"))));
    if (person.contains(QStringLiteral("credit")))
        account->setCredit(person.value(QStringLiteral("credit")));
    if (person.contains(QStringLiteral("taxicount")))
        account->setTaxiCount(person.value(QStringLiteral("taxicount")));
    // Saved only after every field is set, so a saved account never holds half a refresh.
    account->save();
    return true;
}

// The record goes whole into its own file; its "credit" and "taxicount" also go into the profile's dictionary,
// itself a value of the preferences' dictionary.
QVariantMap SignInStore::passengerRecordOf(const QVariantMap& result)
{
    // A missing or non-dictionary "passengerinfo" gives an empty map here.
    QVariantMap person = result.value(QStringLiteral("passengerinfo")).toMap();
    const QVariantMap profileValues { { QStringLiteral("credit"), person.value(QStringLiteral("credit")) },
        { QStringLiteral("taxicount"), person.value(QStringLiteral("taxicount")) } };
    // Both the whole record and the two-field dictionary that goes into the preferences must be
    // storable. If either fails, the record is emptied and the pid and token are still kept.
    if (!PropertyList::nestsWithin(person) || !UserDefaults::canStore(profileValues)) {
        qCWarning(lcSignIn) << "a passenger record nested too deeply to be kept was refused";
        person.clear();
    }
    // This runs after any clearing, so even a refused record leaves with a country code.
    if (CnHelper::isEmpty(person.value(kCountryCodeField)))
        person.insert(kCountryCodeField, kDefaultCountryCode);
    return person;
}

std::optional<QVariant> SignInStore::accountIndexOf(const QVariantMap& result)
{
    // constFind tells a missing "idx" from one present with a null value; a present null is still
    // checked and may be returned.
    const auto idx = result.constFind(QStringLiteral("idx"));
    if (idx == result.cend())
        return std::nullopt;
    // An unstorable idx is treated the same as a missing one.
    if (!UserDefaults::canStore(*idx)) {
        qCWarning(lcSignIn) << "an account index nested too deeply to be kept was refused";
        return std::nullopt;
    }
    return *idx;
}

QString SignInStore::lastMobile()
{
    return UserDefaults::standardUserDefaults()->stringForKey(kLastMobileKey);
}

void SignInStore::rememberLastMobile()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // This writes the account's mobile as it stands, so it only remembers a new number once a
    // sign-in has set it.
    defaults->setObjectForKey(CnLoginInfo::instance()->mobile(), kLastMobileKey);
    defaults->synchronize();
}

SignInStore::Region SignInStore::loadRegion()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    Region region;
    // The name and the code are defaulted separately; a stored code with an empty name keeps the
    // code.
    region.name = storedOrDefault(defaults, kCountryNameKey, SignInRules::mainlandName());
    region.code = storedOrDefault(defaults, kCountryCodeKey, SignInRules::kMainlandCode);
    return region;
}

void SignInStore::saveRegion(const Region& region)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(region.name, kCountryNameKey);
    defaults->setObjectForKey(region.code, kCountryCodeKey);
    defaults->synchronize();
}

void SignInStore::setAliLoginUserId(const QString& userId)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kAliPayLoginUserIdKey);
    defaults->setObjectForKey(userId, kAliPayLoginUserIdKey);
    defaults->synchronize();
}

QString SignInStore::textOf(const QVariant& value)
{
    // Only text and integer types give text: an Int of 42 gives "42", while a double of 3.0 or a
    // bool gives an empty string.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    default:
        return {};
    }
}

} // namespace lantu
