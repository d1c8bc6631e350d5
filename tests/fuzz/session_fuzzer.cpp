// Feeds arbitrary bytes, as the "result" of a sign-in reply (the sign-in by code, the wallet's and the older
// sign-in's) or of the session check at start, to the session store, over the stored session of a signed-in
// passenger and some of the passenger's other preferences. Then checks what the next start finds in the
// files and the keychain: the stored session is whole or absent (a user id in the preferences
// exactly when the keychain holds a token), a refused sign-in leaves the session as it was and an accepted
// one is the reply's own, a refresh never switches to another user id nor signs out, the
// other preferences are still there and the passenger's record reads (only its country when the reply's record
// was nested too deeply for the files, as a model of their bounds says).
#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "platform/Json.h"
#include "platform/PropertyList.h"
#include "promo/ContactInvitation.h"
#include "promo/OlderSignInStore.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/MemoryTempFolder.h"
#include "tests/fuzz/SignedInPassenger.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

using Passenger = SignedInPassenger;

struct Session
{
    QString uid;
    QString token;
    bool operator==(const Session&) const = default;
};

enum class Path { SignIn, Refresh, OlderSignIn };

// Whether the store took the reply.
bool store(Path path, const QVariantMap& result, const QString& password)
{
    switch (path) {
    case Path::SignIn:
        return SignInStore::storeSession(result);
    case Path::Refresh:
        return SignInStore::refreshSession(result);
    case Path::OlderSignIn:
        return OlderSignInStore::storeAccount(result, password);
    }
    return false;
}

// Whether the account's files can hold the reply's record: it is the top of its own file, and its "credit" and
// "taxicount" also go into the profile's dictionary, itself a value of the preferences' dictionary.
bool recordFits(const QVariantMap& result)
{
    const QVariantMap record = result.value(QStringLiteral("passengerinfo")).toMap();
    const int profileBound = PropertyList::kMaxDepth - 2;
    return NestedValue::levelsOf(record) <= PropertyList::kMaxDepth
        && NestedValue::levelsOf(record.value(QStringLiteral("credit"))) <= profileBound
        && NestedValue::levelsOf(record.value(QStringLiteral("taxicount"))) <= profileBound;
}

// The session the next start finds: the user id in the preferences file, read as the next start reads it
// (a second store over the same file in this process would be served from QSettings' cache of the file), and
// the token in the keychain.
Session storedSession(TestEnvironment& env, const QVariantMap& preferences)
{
    return { preferences.value(Passenger::kUidKey).toString(),
        env.keychain()
            .value(QString::fromLatin1(CnLoginInfo::kKeychainService), Passenger::kTokenAccount)
            .value_or(QString()) };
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
    const Path path = static_cast<Path>(input.ConsumeIntegralInRange(0, 2));
    const QString password = input.ConsumeBool() ? QStringLiteral("abc123") : QString();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::optional<QVariantMap> result = Json::parseObject(QByteArray(rest.data(), qsizetype(rest.size())));
    if (!result)
        return 0;

    TestEnvironment env;
    Passenger::signIn(env);
    const bool taken = store(path, *result, password);
    if (path != Path::Refresh)
        check(taken == SignInStore::isUsableAccount(*result));
    env.defaults().synchronize();

    // A value nested deeper than the reader reads (an "idx", a record, its "credit" or "taxicount") is refused
    // where the reply comes in, never written into a file that the next start cannot read nor left out of one:
    // an accepted reply's profile is kept.
    const std::optional<QVariantMap> preferences = PropertyList::readDictionaryFile(env.defaults().filePath());
    check(preferences.has_value());
    check(preferences->value(SignInStore::kLastMobileKey) == Passenger::kMobile);
    check(preferences->value(ContactInvitation::kInvitedListKey) == Passenger::invited());

    const Session stored = storedSession(env, *preferences);
    check(stored.uid.isEmpty() == stored.token.isEmpty());
    if (taken)
        check(preferences->contains(CnLoginInfo::profileKey(stored.uid)));
    const Session before { Passenger::kUid, Passenger::kToken };
    const Session replied { SignInStore::textOf(result->value(QStringLiteral("pid"))),
        SignInStore::textOf(result->value(QStringLiteral("token"))) };
    if (path != Path::Refresh)
        check(stored == (taken ? replied : before));
    // A refresh is of the signed-in passenger: it never switches to another user id, nor signs the passenger out.
    if (path == Path::Refresh) {
        check(stored.uid == before.uid);
        check(stored.token == before.token || stored.token == replied.token);
    }

    // A record the files could not hold is refused as a whole where the reply comes in: the next start finds the
    // record of an accepted reply, and only its country when it was refused.
    const std::optional<QVariantMap> record = PropertyList::readDictionaryFile(
        CnLoginInfo::personFilePath(stored.uid.isEmpty() ? Passenger::kUid : stored.uid));
    check(record.has_value());
    if (taken && !recordFits(*result))
        check(record->keys() == QStringList { QStringLiteral("countrycode") });
    return 0;
}
