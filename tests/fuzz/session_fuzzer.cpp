// Feeds arbitrary bytes, as the "result" of a sign-in reply (the sign-in by code, the wallet's and the older
// sign-in's) or of the session check at start, to the session store, over the stored session of a signed-in
// passenger and some of the passenger's other preferences. Then checks what the next start finds in the
// files and the keychain: the stored session is whole or absent (a user id in the preferences
// exactly when the keychain holds a token), a refused sign-in leaves the session as it was and an accepted
// one is the reply's own, a refresh never pairs a new user id with the earlier token nor signs out, the
// other preferences are still there and the passenger's record reads.
#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "platform/Json.h"
#include "platform/PropertyList.h"
#include "promo/OlderSignInStore.h"
#include "tests/fuzz/MemoryTempFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

const QString kUid = QStringLiteral("1001");
const QString kToken = QStringLiteral("token-1001");
const QString kMobile = QStringLiteral("13800138000");
const QString kInvitedKey = QStringLiteral("InvitedList");
const QVariantMap kInvited { { QStringLiteral("7"), 7 } };
// Where the account keeps the user id and the token (the keychain's account of the token is the older
// builds' preference key).
const QString kUidKey = QStringLiteral("qelt_uid");
const QString kTokenAccount = QStringLiteral("qelt_token");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Session
{
    QString uid;
    QString token;
    bool operator==(const Session&) const = default;
};

// A passenger signed in at an earlier start, with a number to pre-fill and contacts invited.
void signedInBefore(TestEnvironment& env)
{
    CnLoginInfo& account = env.loginInfo();
    account.load();
    account.setUid(kUid);
    account.setToken(kToken);
    account.setIdx(3);
    account.setPersonInfo(QVariantMap {
        { QStringLiteral("name"), QStringLiteral("乘客") }, { QStringLiteral("countrycode"), QStringLiteral("86") } });
    account.save();
    env.defaults().setObjectForKey(kMobile, SignInStore::kLastMobileKey);
    env.defaults().setObjectForKey(kInvited, kInvitedKey);
    env.restart();
    env.loginInfo().load();
    check(env.loginInfo().uid() == kUid && env.loginInfo().token() == kToken);
}

enum class Path { SignIn, Refresh, OlderSignIn };

// Whether a sign-in took the reply; a refresh is judged only by what it stored.
bool store(Path path, const QVariantMap& result, const QString& password)
{
    switch (path) {
    case Path::SignIn:
        return SignInStore::storeSession(result);
    case Path::Refresh:
        SignInStore::refreshSession(result);
        return true;
    case Path::OlderSignIn:
        return OlderSignInStore::storeAccount(result, password);
    }
    return false;
}

// The session the next start finds: the user id in the preferences file, read as the next start reads it
// (a second store over the same file in this process would be served from QSettings' cache of the file), and
// the token in the keychain.
Session storedSession(TestEnvironment& env, const QVariantMap& preferences)
{
    return { preferences.value(kUidKey).toString(),
        env.keychain().read(QString::fromLatin1(CnLoginInfo::kKeychainService), kTokenAccount).value_or(QString()) };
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
    signedInBefore(env);
    const bool taken = store(path, *result, password);
    check(taken == (path == Path::Refresh || SignInStore::isUsableAccount(*result)));
    env.defaults().synchronize();

    // A value nested deeper than the reader reads (an "idx", "credit" or "taxicount" of the reply) is refused,
    // never written into a file that the next start cannot read.
    const std::optional<QVariantMap> preferences = PropertyList::readDictionaryFile(env.defaults().filePath());
    check(preferences.has_value());
    check(preferences->value(SignInStore::kLastMobileKey) == kMobile);
    check(preferences->value(kInvitedKey) == kInvited);

    const Session stored = storedSession(env, *preferences);
    check(stored.uid.isEmpty() == stored.token.isEmpty());
    const Session before { kUid, kToken };
    const Session replied { SignInStore::textOf(result->value(QStringLiteral("pid"))),
        SignInStore::textOf(result->value(QStringLiteral("token"))) };
    if (path != Path::Refresh)
        check(stored == (taken ? replied : before));
    // A refresh never pairs a new user id with the earlier passenger's token, and never signs the passenger out.
    if (path == Path::Refresh) {
        check(stored.uid == before.uid || stored == replied);
        check(stored.token == before.token || stored.token == replied.token);
        check(!stored.uid.isEmpty());
    }

    const QString record = CnLoginInfo::personFilePath(stored.uid.isEmpty() ? kUid : stored.uid);
    if (QFileInfo::exists(record))
        check(PropertyList::readDictionaryFile(record).has_value());
    return 0;
}
