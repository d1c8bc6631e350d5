#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace lantu;

Q_DECLARE_METATYPE(lantu::MemoryKeychain::Answering)

namespace {

const QString kService = QStringLiteral("QuorvinTaxi2");

void signIn(CnLoginInfo& info, const QString& uid)
{
    info.setUid(uid);
    info.setIdx(12);
    info.setToken("tok+&#" + uid);
    info.setMobile("13800000000");
    info.setPassword(QString());
    info.setPersonInfo(QVariantMap { { "name", "Li" }, { "countrycode", "86" } });
    info.setTitle("VIP");
    info.setCredit(qint64(30));
    info.setTaxiCount(qint64(4));
    info.save();
}

// What would make the app take itself for signed in, or hand a session's values to the service.
QStringList sessionLeftovers(CnLoginInfo& info)
{
    QStringList left;
    if (info.isSignedIn())
        left << "user id";
    if (!info.token().isEmpty())
        left << "token";
    if (info.idxValue() != 0)
        left << "account index";
    if (info.settingInfo())
        left << "settings";
    if (info.personInfo())
        left << "passenger record";
    if (!info.title().isNull())
        left << "profile values";
    return left;
}

// The notices the account state posts for the passenger, counted.
class Told final : public QObject
{
public:
    Told()
    {
        NotificationCenter* center = NotificationCenter::defaultCenter();
        center->addObserver(this, CnLoginInfo::kSessionUnreadNotification, [this](const Notification&) { ++unread; });
        center->addObserver(this, CnLoginInfo::kSessionNotKeptNotification, [this](const Notification&) { ++notKept; });
        center->addObserver(
            this, CnLoginInfo::kSessionKeptAfterAllNotification, [this](const Notification&) { ++keptAfterAll; });
        center->addObserver(this, CnLoginInfo::kPassengerChangedNotification, [this](const Notification& n) {
            passengers << n.userInfo.value(CnLoginInfo::kSignedInKey).toString() + "/"
                    + n.userInfo.value(CnLoginInfo::kKeptKey).toString();
        });
        center->addObserver(
            this, CnLoginInfo::kEarlierSessionNotKeptNotification, [this](const Notification&) { ++earlierNotKept; });
        center->addObserver(this, CnLoginInfo::kSignedInWithStoredSessionNotification, [this](const Notification& n) {
            read << (n.userInfo.value(CnLoginInfo::kLateKey).toBool() ? "late" : "in time");
        });
    }
    int unread = 0;
    int notKept = 0;
    int earlierNotKept = 0;
    int keptAfterAll = 0;
    QStringList read;
    // Who is signed in and whose stored session waits, as told: "signed-in/kept".
    QStringList passengers;
};

// A stored session waits for the next start, unused by this run.
bool keepsStoredSession(const CnLoginInfo& info)
{
    return SessionLife::keepsStoredSession(info.sessionState());
}

using Answering = MemoryKeychain::Answering;

// What a start finds stored of the session: the preferences' values and the keychain's entries.
QStringList storedSession(TestEnvironment& env)
{
    QStringList stored;
    for (const char* key : { "qelt_uid", "qelt_idx", "qelt_mobile" })
        stored << QString("%1=%2").arg(key, env.defaults().objectForKey(key).toString());
    for (const char* account : { "qelt_token", "idx", "qelt_password" })
        stored << QString("%1=%2").arg(account, env.keychain().value(kService, account).value_or("(none)"));
    return stored;
}

// Starts the app again over its files with the keychain answering as given; one that holds its answers gives up
// on them after the answer timeout.
void restartWith(TestEnvironment& env, Answering answering)
{
    env.keychain().setAnswering(answering);
    env.restart();
    env.loginInfo().load();
    if (answering == Answering::Holding && !env.loginInfo().isLoaded())
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
}

// A store that tells the test of each call before the keychain's entries take it.
class CallSpy final : public KeychainBackend
{
public:
    CallSpy(KeychainBackend& store, std::function<void(const Request&)> seen)
        : m_store(store)
        , m_seen(std::move(seen))
    {
    }
    void run(const Request& request, Answerer answer) override
    {
        m_seen(request);
        m_store.run(request, std::move(answer));
    }

private:
    KeychainBackend& m_store;
    std::function<void(const Request&)> m_seen;
};

QByteArray preferencesText(TestEnvironment& env)
{
    env.defaults().synchronize();
    QFile file(env.defaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every call the account state makes of the keychain, written down as "verb account", then passed on to the queue.
class RecordingKeychain final : public Keychain
{
public:
    explicit RecordingKeychain(Keychain& queue)
        : m_queue(queue)
    {
    }

    QStringList calls;

    void read(const QString& service, const QString& account, QObject* context, Reply reply) override
    {
        calls << "read " + account;
        m_queue.read(service, account, context, std::move(reply));
    }
    void write(
        const QString& service, const QString& account, const QString& value, QObject* context, Reply reply) override
    {
        calls << "write " + account;
        m_queue.write(service, account, value, context, std::move(reply));
    }
    void remove(const QString& service, const QString& account, QObject* context, Reply reply) override
    {
        calls << "remove " + account;
        m_queue.remove(service, account, context, std::move(reply));
    }
    void removeWithoutPrompt(const QString& service, const QString& account, QObject* context, Reply reply) override
    {
        calls << "remove quietly " + account;
        m_queue.removeWithoutPrompt(service, account, context, std::move(reply));
    }
    void whenAnsweringAgain(QObject* context, std::function<void()> then) override
    {
        m_queue.whenAnsweringAgain(context, std::move(then));
    }
    void finishPending(std::chrono::milliseconds bound) override
    {
        calls << "finish";
        m_queue.finishPending(bound);
    }

private:
    Keychain& m_queue;
};

// Brings a run into one of the life's states, over a stored session of "1001" with a password; returns the ticket of
// the passenger's own sign-in when one is under way.
quint64 reach(TestEnvironment& env, const QString& state)
{
    env.loginInfo().load();
    const bool nothingStored = state.startsWith("signed out");
    if (!nothingStored) {
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw-1001");
        env.loginInfo().save();
    }
    const bool reading = state.startsWith("reading") || state.startsWith("held") || state.startsWith("unread");
    env.keychain().setAnswering(reading ? Answering::Holding : Answering::AtOnce);
    env.restart();
    CnLoginInfo& info = env.loginInfo();
    info.load();
    if (state.startsWith("unread"))
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
    quint64 ticket = 0;
    if (state.endsWith("beside a sign-in"))
        ticket = info.beginSignIn();
    if (state.startsWith("held")) {
        env.keychain().setAnswering(Answering::AtOnce);
        env.keychain().answerHeld();
    }
    if (state == "signed in, not kept") {
        env.keychain().setAnswering(Answering::Holding);
        signIn(info, "1002");
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
    }
    if (state == "ended")
        info.exit(std::chrono::milliseconds(0));
    return ticket;
}

// What the passenger (or the app for them) was told, in short.
QStringList toldOf(const Told& told)
{
    QStringList said;
    if (told.unread)
        said << "unread";
    if (told.notKept)
        said << "not kept";
    if (told.keptAfterAll)
        said << "kept after all";
    for (const QString& read : told.read)
        said << "signed in " + read;
    return said;
}
} // namespace

class TestCnLoginInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshInstallation()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        QVERIFY(!info.isSignedIn());
        QCOMPARE(info.idx(), QVariant(0));
        QVERIFY(info.token().isNull());
        QCOMPARE(env.defaults().objectForKey("first_load"), QVariant("NO"));
        QCOMPARE(env.keychain().count(), 0);
        QCOMPARE(env.defaults().objectForKey("qelt_idx").toInt(), 0);
        const QVariantMap profile = env.defaults().dictionaryForKey("_UserProfile");
        QCOMPARE(profile.value("levelts"), QVariant(qint64(0)));
        QCOMPARE(profile.value("creditts"), QVariant(qint64(0)));
        for (const char* key : { "levelupdate", "creditupdate", "activecodeupdate", "recommomdupdate" })
            QCOMPARE(profile.value(key).toInt(), 1);
        QCOMPARE(profile.value("title"), QVariant(QString::fromUtf8("普通用户")));
        QCOMPARE(profile.value("credit").toInt(), 0);
        QCOMPARE(profile.value("taxicount").toInt(), 0);

        // A signed-out start keeps nothing secret: it asks the keychain nothing, not even when it signs out.
        const int calls = env.keychain().callCount();
        env.restart();
        env.loginInfo().load();
        QVERIFY(env.loginInfo().isLoaded());
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(env.loginInfo().title().isNull());
        QVERIFY(!env.loginInfo().credit().isValid());
        env.loginInfo().reset();
        env.loginInfo().save();
        QCOMPARE(env.keychain().callCount(), calls);
    }

    void olderKeychainItemsAreMigrated()
    {
        TestEnvironment env;
        const QList<QPair<QString, QString>> items { { "mobile", "13900000000" }, { "password", "pw" },
            { "token", "T1" }, { "uid", "1001" }, { "idx", "7" }, { "devicetoken", "<dev>" } };
        for (const auto& [account, value] : items)
            env.keychain().setValue(kService, account, value);
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().idx(), QVariant(7));
        for (const char* gone : { "mobile", "password", "token", "uid", "devicetoken" })
            QVERIFY2(!env.keychain().value(kService, gone), gone);
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("7"));

        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), QString("1001"));
        QCOMPARE(next.token(), QString("T1"));
        QCOMPARE(next.password(), QString("pw"));
        QCOMPARE(next.mobile(), QString("13900000000"));
        QCOMPARE(next.deviceToken(), QString("<dev>"));
        QCOMPARE(next.idx().toInt(), 7);
        QCOMPARE(next.title(), QString::fromUtf8("普通用户"));
    }

    void secretsStayOutOfThePreferencesFile()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("s3cret-pw");
        env.loginInfo().save();
        QVERIFY(!preferencesText(env).contains("s3cret-pw"));
        QCOMPARE(env.keychain().value(kService, "qelt_password"), std::optional<QString>("s3cret-pw"));
        signIn(env.loginInfo(), "1001");
        QVERIFY(!preferencesText(env).contains("tok+&#1001"));
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("tok+&#1001"));

        // A later sign-in without a password removes the stored one: it belonged to the earlier sign-in.
        env.restart();
        env.loginInfo().load();
        QVERIFY(env.loginInfo().password().isEmpty());
        QVERIFY(!env.keychain().value(kService, "qelt_password"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1001"));
    }

    void secretsLeftInPreferencesMoveToTheKeychain()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.defaults().setObjectForKey("old-token", "qelt_token");
        env.defaults().setObjectForKey("old-pw", "qelt_password");
        env.defaults().setObjectForKey("1001", "qelt_uid");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QCOMPARE(env.loginInfo().password(), QString("old-pw"));
        QVERIFY(!env.defaults().contains("qelt_token"));
        QVERIFY(!env.defaults().contains("qelt_password"));
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("old-token"));
    }

    void keychainIdxWinsOverTheUserDefault()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.defaults().setObjectForKey(3, "qelt_idx");
        env.keychain().setValue(kService, "idx", "9");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().idx().toInt(), 9);

        env.keychain().removeValue(kService, "idx");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().idx().toInt(), 3);
    }

    void settingsFollowTheUserId()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));
        QVERIFY(QFile::exists(CnLoginInfo::settingFilePath("1001")));
        info.settingInfo()->insert("mute", true);

        info.setUid("1002");
        QCOMPARE(PropertyList::readDictionaryFile(CnLoginInfo::settingFilePath("1001"))->value("mute"), QVariant(true));
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));

        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(true));
    }

    // A settings file that cannot be read is kept aside, whole, before the defaults take its place.
    void unreadableSettingsAreMovedAside()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        const QString path = CnLoginInfo::settingFilePath("1001");
        const QByteArray damaged = "<plist><dict><key>mute</key><true/>";
        QVERIFY(FileBytes::write(path, damaged));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file unreadable"));
        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));
        QCOMPARE(PropertyList::readDictionaryFile(path), info.settingInfo());

        const QDir documents = QFileInfo(path).dir();
        const QStringList aside = documents.entryList({ "setting_1001.plist.corrupt-*" });
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FileBytes::read(documents.filePath(aside.constFirst())), damaged);
    }

    void resetThenSaveSignsOut()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().reset();
        QVERIFY(!env.loginInfo().settingInfo());
        QVERIFY(env.loginInfo().personInfo());
        env.loginInfo().save();
        QCOMPARE(env.keychain().count(), 0);

        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.loginInfo().idx().toInt(), 0);
        QVERIFY(env.loginInfo().token().isEmpty());
        QVERIFY(env.defaults().contains("1001_UserProfile"));
    }

    void signedInStateSurvivesARestart()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), QString("1001"));
        QCOMPARE(next.idx().toInt(), 12);
        QCOMPARE(next.title(), QString("VIP"));
        QCOMPARE(next.credit(), QVariant(qint64(30)));
        QCOMPARE(next.taxiCount(), QVariant(qint64(4)));
        QCOMPARE(next.personInfo()->value("name"), QVariant("Li"));
    }

    void saveThatCannotKeepTheTokenSignsOutTheNextStart_data()
    {
        QTest::addColumn<bool>("earlierSession");
        QTest::addColumn<Answering>("answering");
        QTest::newRow("first sign-in") << false << Answering::Refusing;
        QTest::newRow("sign-in over an earlier session") << true << Answering::Refusing;
        QTest::newRow("keychain that never answers") << true << Answering::Holding;
    }

    // The passenger is told once, however often the session is saved again.
    void saveThatCannotKeepTheTokenSignsOutTheNextStart()
    {
        QFETCH(bool, earlierSession);
        QFETCH(Answering, answering);
        TestEnvironment env;
        env.loginInfo().load();
        if (earlierSession)
            signIn(env.loginInfo(), "1001");
        env.keychain().setAnswering(answering);
        Told told;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        signIn(env.loginInfo(), "1002");
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        env.loginInfo().save();
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1002"));
        QCOMPARE(told.notKept, 1);
        env.keychain().setAnswering(Answering::Refusing);

        // Whether the keychain answers again or not, an earlier session's token must not pair with anything.
        for (const bool refusing : { true, false }) {
            env.keychain().setAnswering(
                refusing ? MemoryKeychain::Answering::Refusing : MemoryKeychain::Answering::AtOnce);
            env.restart();
            env.loginInfo().load();
            QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());
            QVERIFY(!env.defaults().contains("qelt_uid"));
            QCOMPARE(env.defaults().objectForKey("qelt_idx").toInt(), 0);
        }
    }

    void saveReplacesTheWholeSession_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("idx");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nextUid");
        QTest::addColumn<QString>("nextToken");
        QTest::addColumn<int>("nextIdx");
        QTest::addColumn<QString>("nextPassword");
        QTest::newRow("whole") << "2002"
                               << "t-2002" << QVariant(5) << "pw-2002"
                               << "2002"
                               << "t-2002" << 5 << "pw-2002";
        QTest::newRow("no token") << "2002"
                                  << "" << QVariant(5) << "pw-2002"
                                  << ""
                                  << "" << 0 << "";
        QTest::newRow("no user id") << ""
                                    << "t-2002" << QVariant(5) << "pw-2002"
                                    << ""
                                    << "" << 0 << "";
        QTest::newRow("no index") << "2002"
                                  << "t-2002" << QVariant() << "pw-2002"
                                  << "2002"
                                  << "t-2002" << 0 << "pw-2002";
        QTest::newRow("no password") << "2002"
                                     << "t-2002" << QVariant(5) << ""
                                     << "2002"
                                     << "t-2002" << 5 << "";
    }

    // A session is saved over an earlier one as a whole: a field the new one lacks is removed, never left
    // to pair with the new passenger's values. Without a session to resume, the next start reads no secret.
    void saveReplacesTheWholeSession()
    {
        QFETCH(QString, uid);
        QFETCH(QString, token);
        QFETCH(QVariant, idx);
        QFETCH(QString, password);
        QFETCH(QString, nextUid);
        QFETCH(QString, nextToken);
        QFETCH(int, nextIdx);
        QFETCH(QString, nextPassword);
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        info.setToken("t-1001");
        info.setIdx(12);
        info.setPassword("pw-1001");
        info.save();

        info.setUid(uid);
        info.setToken(token);
        info.setIdx(idx);
        info.setPassword(password);
        if (uid.isEmpty() != token.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        info.save();

        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), nextUid);
        QCOMPARE(next.token(), nextToken);
        QCOMPARE(next.idx().toInt(), nextIdx);
        QCOMPARE(next.password(), nextPassword);
        QCOMPARE(env.keychain().value(kService, "qelt_token").value_or(QString()), nextToken);
    }

    void unreadableKeychainKeepsTheStoredSession_data()
    {
        QTest::addColumn<Answering>("answering");
        QTest::newRow("refused") << Answering::Refusing;
        QTest::newRow("never answered") << Answering::Holding;
    }

    // A keychain that cannot be read (locked, refused, or waiting on a prompt nobody answers) starts the run
    // signed out, says so once, and leaves every stored value of the session as it was, whatever this run saves
    // or resets; it is asked once, and once the keychain answers, the next start is signed in.
    void unreadableKeychainKeepsTheStoredSession()
    {
        QFETCH(Answering, answering);
        TestEnvironment env;
        env.loginInfo().load();
        env.loginInfo().setPassword("pw");
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw");
        env.loginInfo().save();
        const QStringList stored = storedSession(env);
        const int calls = env.keychain().callCount();

        Told told;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        env.keychain().setAnswering(answering);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().isLoaded(), answering == Answering::Refusing);
        QVERIFY(!env.loginInfo().isSignedIn());
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        CnLoginInfo& unread = env.loginInfo();
        QVERIFY(unread.isLoaded());
        QCOMPARE(sessionLeftovers(unread), QStringList());
        QVERIFY(keepsStoredSession(unread));
        QCOMPARE(CnLoginInfo::storedSessionUid(), QString("1001"));
        QCOMPARE(told.unread, 1);

        unread.save();
        unread.reset();
        unread.save();
        QCOMPARE(storedSession(env), stored);
        QCOMPARE(env.keychain().callCount(), calls + 1);
        QCOMPARE(told.unread, 1);

        env.keychain().answerHeld();
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1001"));
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
        QCOMPARE(env.loginInfo().password(), QString("pw"));
        QVERIFY(!keepsStoredSession(env.loginInfo()));
    }

    void aSecretTheKeychainCannotGiveLeavesTheSessionUnread_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("token") << QString("qelt_token");
        QTest::newRow("account index") << QString("idx");
        QTest::newRow("password") << QString("qelt_password");
    }

    // Any secret of the stored session that the keychain cannot give leaves it unread, as the token does: the
    // account index is not taken from the preferences, and no save of this run touches what is stored, the
    // password included.
    void aSecretTheKeychainCannotGiveLeavesTheSessionUnread()
    {
        QFETCH(QString, account);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw");
        env.loginInfo().save();
        env.defaults().setObjectForKey(3, "qelt_idx");
        const QStringList stored = storedSession(env);

        Told told;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        env.keychain().setUnavailableAccounts({ account });
        restartWith(env, Answering::AtOnce);
        CnLoginInfo& unread = env.loginInfo();
        QCOMPARE(sessionLeftovers(unread), QStringList());
        QVERIFY(keepsStoredSession(unread));
        QCOMPARE(told.unread, 1);
        unread.setDeviceToken("<dev>");
        unread.save();
        QCOMPARE(storedSession(env), stored);

        env.keychain().setUnavailableAccounts({});
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
        QCOMPARE(env.loginInfo().password(), QString("pw"));
    }

    void aLateAnswerReadsTheStoredSessionAgain_data()
    {
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::addColumn<Answering>("lateAnswer");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<int>("keptAfterAll");
        QTest::newRow("answered late") << false << Answering::AtOnce << "1001" << QStringList { "late" } << 0;
        QTest::newRow("refused late") << false << Answering::Refusing << "" << QStringList {} << 0;
        QTest::newRow("answered after a sign-in") << true << Answering::AtOnce << "1002" << QStringList {} << 1;
    }

    // The keychain gave up on the stored session and answers after all (a keyring unlocked late): the session is
    // read again and signs the passenger in, as if it had come in time; unless a sign-in of this run replaced
    // it, whose session the keychain then keeps after all, which the passenger who was told otherwise hears once.
    void aLateAnswerReadsTheStoredSessionAgain()
    {
        QFETCH(bool, signInMeanwhile);
        QFETCH(Answering, lateAnswer);
        QFETCH(QString, signedIn);
        QFETCH(QStringList, read);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        restartWith(env, Answering::Holding);
        CnLoginInfo& info = env.loginInfo();
        QVERIFY(keepsStoredSession(info));
        Told told;
        if (signInMeanwhile) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
            signIn(info, "1002");
            QCOMPARE(told.notKept, 1);
        }
        env.keychain().setAnswering(lateAnswer);
        env.keychain().answerHeld();
        QCOMPARE(info.uid(), signedIn);
        QCOMPARE(told.read, read);
        QTEST(told.keptAfterAll, "keptAfterAll");
        QCOMPARE(keepsStoredSession(info), signedIn.isEmpty());
        if (!signedIn.isEmpty()) {
            QCOMPARE(info.token(), "tok+&#" + signedIn);
            QCOMPARE(info.idx().toInt(), 12);
        }
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), signedIn.isEmpty() ? QString("1001") : signedIn);
    }

    void removalsWaitForTheKeychain_data()
    {
        QTest::addColumn<bool>("replacedUnread");
        QTest::newRow("signed out while the keychain waited") << false;
        QTest::newRow("an unread session replaced") << true;
    }

    // Removals the keychain could not make (a sign-in's write waiting on the prompt and given up, then a sign-out;
    // or another passenger's stored session replaced while the keychain could not be read) are made once it
    // answers: in the same run when it answers late, otherwise at the next start where the keychain is open (no
    // prompt), or at the next sign-in. A start signed out while the keychain is locked raises no prompt.
    void removalsWaitForTheKeychain()
    {
        QFETCH(bool, replacedUnread);
        TestEnvironment env;
        env.loginInfo().load();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        if (replacedUnread) {
            env.loginInfo().setPassword("pw-1001");
            signIn(env.loginInfo(), "1001");
            env.loginInfo().setPassword("pw-1001");
            env.loginInfo().save();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
            restartWith(env, Answering::Refusing);
            signIn(env.loginInfo(), "1002");
        } else {
            env.keychain().setAnswering(Answering::Holding);
            signIn(env.loginInfo(), "1002");
            env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
            env.loginInfo().reset();
            env.loginInfo().save();
            env.keychain().setAnswering(Answering::AtOnce);
            env.keychain().answerHeld();
            QCOMPARE(storedSession(env),
                QStringList({ "qelt_uid=", "qelt_idx=0", "qelt_mobile=", "qelt_token=(none)", "idx=(none)",
                    "qelt_password=(none)" }));
            QVERIFY(!env.defaults().contains("keychain_removals_due"));
            return;
        }
        QVERIFY(env.defaults().contains("keychain_removals_due"));
        restartWith(env, Answering::Holding);
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.keychain().heldCount(), 0);
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("tok+&#1001"));
        QVERIFY(env.defaults().contains("keychain_removals_due"));
        restartWith(env, Answering::AtOnce);
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=(none)", "idx=(none)", "qelt_password=(none)" }));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));

        signIn(env.loginInfo(), "1003");
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=tok+&#1003", "idx=12", "qelt_password=(none)" }));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    void aSignInUndecidedAtTheEndIsToldAtTheNextStart_data()
    {
        QTest::addColumn<QString>("storedUid");
        QTest::addColumn<QString>("signingIn");
        QTest::addColumn<int>("told");
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("a first sign-in") << ""
                                         << "1002" << 1 << "";
        QTest::newRow("over another passenger's session") << "1001"
                                                          << "1002" << 1 << "";
        QTest::newRow("the same passenger again") << "1001"
                                                  << "1001" << 0 << "1001";
    }

    // The run ended while the keychain had still to take a sign-in's token (its prompt open): the next start is
    // signed out and says so once, and whatever the keychain took after the end goes, there where the keyring is
    // open. The same passenger signing in again leaves the stored session, which the next start reads as usual.
    void aSignInUndecidedAtTheEndIsToldAtTheNextStart()
    {
        QFETCH(QString, storedUid);
        QFETCH(QString, signingIn);
        QFETCH(int, told);
        QFETCH(QString, nextStart);
        TestEnvironment env;
        env.loginInfo().load();
        if (!storedUid.isEmpty())
            signIn(env.loginInfo(), storedUid);
        env.keychain().setAnswering(Answering::Holding);
        signIn(env.loginInfo(), signingIn);
        QCOMPARE(env.defaults().stringForKey("keychain_session_undecided"), signingIn);
        Told tellings;
        if (told)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before the keychain took its sign-in"));
        env.keychain().setAnswering(Answering::AtOnce);
        env.restart();
        env.keychain().answerHeld();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), nextStart);
        QCOMPARE(tellings.earlierNotKept, told);
        QVERIFY(!env.defaults().contains("keychain_session_undecided"));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
        if (told)
            QCOMPARE(
                storedSession(env).mid(3), QStringList({ "qelt_token=(none)", "idx=(none)", "qelt_password=(none)" }));

        restartWith(env, Answering::AtOnce);
        QCOMPARE(tellings.earlierNotKept, told);
        if (told)
            signIn(env.loginInfo(), "1003");
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    void aSignInNotKeptLeavesNoSecretOfTheEarlierPassenger_data()
    {
        QTest::addColumn<Answering>("nextStart");
        QTest::addColumn<QString>("passwordAfterNextStart");
        QTest::newRow("the keyring open at the next start") << Answering::AtOnce << "(none)";
        QTest::newRow("the keyring locked at the next start") << Answering::Holding << "pw-1001";
    }

    // A stored session the keychain could not give, then another passenger's sign-in (with a password) that it
    // could not keep: the earlier passenger's secrets belong to nobody now. A start signed out removes them where
    // the keyring is open, without a prompt; where it is locked they wait, asking nothing, for the next sign-in.
    void aSignInNotKeptLeavesNoSecretOfTheEarlierPassenger()
    {
        QFETCH(Answering, nextStart);
        QFETCH(QString, passwordAfterNextStart);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw-1001");
        env.loginInfo().save();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        restartWith(env, Answering::Holding);
        env.loginInfo().setUid("1002");
        env.loginInfo().setToken("tok+&#1002");
        env.loginInfo().setPassword("pw-1002");
        env.loginInfo().save();
        QVERIFY(env.loginInfo().isSignedIn());

        restartWith(env, nextStart);
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.keychain().heldCount(), 1);
        const QStringList secrets = storedSession(env).mid(3);
        QCOMPARE(secrets.last(), "qelt_password=" + passwordAfterNextStart);
        QCOMPARE(secrets.first() == "qelt_token=(none)", nextStart == Answering::AtOnce);

        env.keychain().setAnswering(Answering::AtOnce);
        signIn(env.loginInfo(), "1003");
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=tok+&#1003", "idx=12", "qelt_password=(none)" }));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    // The keychain took a new session's token but not its index: what it still holds under "idx" is an earlier
    // passenger's, and no start reads it with the new token; it goes once the keychain answers again.
    void anIndexNotKeptIsNotReadWithAnotherToken()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setIdx(7);
        env.loginInfo().save();
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("7"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
        env.keychain().setUnavailableAccounts({ "idx" });
        signIn(env.loginInfo(), "1002");
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("tok+&#1002"));
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("7"));
        QVERIFY(env.defaults().objectForKey("keychain_removals_due").toStringList().contains("idx"));

        env.keychain().setUnavailableAccounts({});
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1002"));
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
        QCOMPARE(env.keychain().value(kService, "idx"), std::nullopt);
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    // The mark of a sign-in the keychain has still to take is on disk before the keychain is handed the token: a
    // run killed at any moment after leaves the mark, or the stored user id with the token.
    void theUndecidedMarkIsOnDiskBeforeTheTokenIsHandedOver()
    {
        TestEnvironment env;
        env.loginInfo().load();
        const QString preferences = env.defaults().filePath();
        QStringList onDiskAtTheWrite;
        auto spy = std::make_shared<CallSpy>(env.keychain(), [&](const KeychainBackend::Request& request) {
            QFile file(preferences);
            if (request.account == "qelt_token" && file.open(QIODevice::ReadOnly))
                onDiskAtTheWrite << QString::fromUtf8(file.readAll());
        });
        env.setKeychainStore(spy);
        env.restart();
        env.loginInfo().load();
        signIn(env.loginInfo(), "1002");
        QCOMPARE(onDiskAtTheWrite.size(), 1);
        QVERIFY(onDiskAtTheWrite.first().contains("keychain_session_undecided"));
        QVERIFY(onDiskAtTheWrite.first().contains("1002"));
        QVERIFY(!preferencesText(env).contains("keychain_session_undecided"));
        QVERIFY(preferencesText(env).contains("qelt_uid"));
    }

    // A new session's account index is due for removal on disk, with the user id it goes with, before its write is
    // handed to the keychain: a run killed between the two leaves no earlier passenger's index to be read with the
    // new token. The mark goes once the keychain holds the index.
    void theIndexIsDueOnDiskBeforeItsWriteIsHandedOver()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setIdx(7);
        env.loginInfo().save();
        const QString preferences = env.defaults().filePath();
        QStringList onDiskAtTheWrite;
        auto spy = std::make_shared<CallSpy>(env.keychain(), [&](const KeychainBackend::Request& request) {
            if (request.account != "idx" || request.call != KeychainBackend::Call::Write)
                return;
            const UserDefaults onDisk(preferences);
            onDiskAtTheWrite << onDisk.stringForKey("qelt_uid")
                    + " due: " + onDisk.objectForKey("keychain_removals_due").toStringList().join(",");
        });
        env.setKeychainStore(spy);
        env.restart();
        env.loginInfo().load();
        signIn(env.loginInfo(), "1002");
        QCOMPARE(onDiskAtTheWrite, QStringList { "1002 due: idx" });
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("12"));
    }

    void theAccountCarriesItsLifeOut_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("told");
        const auto row
            = [](const char* state, const char* event, const char* next, const char* asked, const char* told) {
                  QTest::addRow("%s + %s", state, event) << state << event << next << asked << told;
              };
        // A session that ended takes every secret with it, and the items older versions kept.
        const char* const kEverySecretRemoved = "remove mobile, remove password, remove token, remove uid, "
                                                "remove qelt_password, remove qelt_token, remove idx";
        row("reading", "stored session given", "signed in", "", "signed in in time");
        row("reading", "no stored session", "signed out", kEverySecretRemoved, "");
        row("reading", "stored session unavailable", "unread", "", "unread");
        row("reading", "sign-in begun", "reading beside a sign-in", "", "");
        row("reading", "sign-in succeeded", "signed in", "remove qelt_password, write qelt_token", "");
        row("reading", "sign-out", "reading", "", "");
        row("reading", "exit", "ended", "finish", "");
        row("reading beside a sign-in", "stored session given", "held beside a sign-in", "", "");
        row("reading beside a sign-in", "no stored session", "signed out beside a sign-in", kEverySecretRemoved, "");
        row("reading beside a sign-in", "stored session unavailable", "unread beside a sign-in", "", "unread");
        row("reading beside a sign-in", "sign-in given up", "reading", "", "");
        row("reading beside a sign-in", "sign-in failed", "reading", "", "");
        row("reading beside a sign-in", "sign-in succeeded", "signed in", "remove qelt_password, write qelt_token", "");
        row("reading beside a sign-in", "exit", "ended", "finish", "");
        row("held beside a sign-in", "sign-in begun", "held beside a sign-in", "", "");
        row("held beside a sign-in", "sign-in given up", "signed in", "", "signed in late");
        row("held beside a sign-in", "sign-in failed", "signed in", "", "signed in late");
        row("held beside a sign-in", "sign-in succeeded", "signed in",
            "remove qelt_password, write qelt_token, write idx", "");
        row("held beside a sign-in", "sign-out", "held beside a sign-in", "", "");
        row("held beside a sign-in", "exit", "ended", "finish", "");
        row("unread", "keychain answers again", "signed in", "read qelt_token, read idx, read qelt_password",
            "signed in late");
        row("unread", "sign-in begun", "unread beside a sign-in", "", "");
        row("unread", "sign-in succeeded", "signed in, not kept", "remove qelt_password, write qelt_token", "not kept");
        row("unread", "sign-out", "unread", "", "");
        row("unread", "exit", "ended", "finish", "");
        row("unread beside a sign-in", "keychain answers again", "held beside a sign-in",
            "read qelt_token, read idx, read qelt_password", "");
        row("unread beside a sign-in", "sign-in given up", "unread", "", "");
        row("unread beside a sign-in", "sign-in failed", "unread", "", "");
        row("unread beside a sign-in", "sign-in succeeded", "signed in, not kept",
            "remove qelt_password, write qelt_token", "not kept");
        row("signed in", "sign-in begun", "signed in", "", "");
        row("signed in", "sign-in succeeded", "signed in", "remove qelt_password, write qelt_token, write idx", "");
        row("signed in", "session saved", "signed in", "write qelt_password, write qelt_token, write idx", "");
        row("signed in", "sign-out", "signed out", kEverySecretRemoved, "");
        row("signed in", "exit", "ended", "finish", "");
        row("signed in, not kept", "keychain answers again", "signed in",
            "remove qelt_password, remove qelt_token, remove idx, write qelt_token, write idx", "kept after all");
        row("signed in, not kept", "sign-in succeeded", "signed in, not kept", "remove qelt_password, write qelt_token",
            "");
        row("signed in, not kept", "session saved", "signed in, not kept", "remove qelt_password, write qelt_token",
            "");
        row("signed in, not kept", "sign-out", "signed out", kEverySecretRemoved, "");
        row("signed in, not kept", "exit", "ended", "finish", "");
        row("signed out", "sign-in begun", "signed out beside a sign-in", "", "");
        row("signed out", "sign-in succeeded", "signed in", "write qelt_token, write idx", "");
        row("signed out", "sign-out", "signed out", "", "");
        row("signed out", "exit", "ended", "finish", "");
        row("signed out beside a sign-in", "sign-in given up", "signed out", "", "");
        row("signed out beside a sign-in", "sign-in failed", "signed out", "", "");
        row("signed out beside a sign-in", "sign-in succeeded", "signed in", "write qelt_token, write idx", "");
        row("ended", "sign-in begun", "ended", "", "");
        row("ended", "sign-in succeeded", "ended", "", "");
        row("ended", "sign-out", "ended", "", "");
    }

    // The account state carries out each step of its life as the life's table says, through the keychain and the
    // notices it really makes: reached the way a run reaches it, each state meets each event a run can bring it.
    void theAccountCarriesItsLifeOut()
    {
        QFETCH(QString, state);
        QFETCH(QString, event);
        TestEnvironment env;
        const quint64 ticket = reach(env, state);
        CnLoginInfo& info = env.loginInfo();
        QCOMPARE(QString::fromLatin1(SessionLife::name(info.sessionState())), state);
        RecordingKeychain keychain(env.keychainQueue());
        Keychain::setInstance(&keychain);
        Told told;
        if (event == "stored session given" || event == "no stored session") {
            if (event == "no stored session")
                env.keychain().removeValue(kService, "qelt_token");
            env.keychain().setAnswering(Answering::AtOnce);
            env.keychain().answerHeld();
        } else if (event == "stored session unavailable") {
            env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        } else if (event == "keychain answers again") {
            env.keychain().setAnswering(Answering::AtOnce);
            env.keychain().answerHeld();
        } else if (event == "sign-in begun") {
            info.beginSignIn();
        } else if (event == "sign-in given up" || event == "sign-in failed") {
            info.endSignIn(
                ticket, event == "sign-in failed" ? CnLoginInfo::SignInEnd::Failed : CnLoginInfo::SignInEnd::GivenUp);
        } else if (event == "sign-in succeeded") {
            signIn(info, "1003");
        } else if (event == "session saved") {
            info.save();
        } else if (event == "sign-out") {
            info.reset();
        } else if (event == "exit") {
            info.exit(std::chrono::milliseconds(0));
        }
        Keychain::setInstance(&env.keychainQueue());
        QTEST(QString::fromLatin1(SessionLife::name(info.sessionState())), "next");
        keychain.calls.removeDuplicates();
        QTEST(keychain.calls.join(", "), "asked");
        QTEST(toldOf(told).join(", "), "told");
    }

    void aSignInUnderWayHoldsTheStoredSession_data()
    {
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("signedIn");
        QTest::newRow("in time, the sign-in succeeds") << false << "succeeds"
                                                       << "1002";
        QTest::newRow("late, the sign-in succeeds") << true << "succeeds"
                                                    << "1002";
        QTest::newRow("in time, the sign-in given up") << false << "given up"
                                                       << "1001";
        QTest::newRow("late, the sign-in given up") << true << "given up"
                                                    << "1001";
        QTest::newRow("in time, the sign-in failed") << false << "failed"
                                                     << "1001";
    }

    // While the passenger's own sign-in is under way, the stored session that the keychain gives (in time, or after
    // the give-up once the keyring answers) signs nobody in and tells nothing: it is held. A sign-in that succeeds
    // replaces it and its secrets; one given up or failed leaves it to be used as if nothing had begun.
    void aSignInUnderWayHoldsTheStoredSession()
    {
        QFETCH(bool, late);
        QFETCH(QString, end);
        QFETCH(QString, signedIn);
        TestEnvironment env;
        env.loginInfo().load();
        env.loginInfo().setPassword("pw-1001");
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw-1001");
        env.loginInfo().save();
        env.keychain().setAnswering(Answering::Holding);
        env.restart();
        CnLoginInfo& info = env.loginInfo();
        info.load();
        Told told;
        if (late) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
            env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        }
        const quint64 ticket = info.beginSignIn();
        env.keychain().setAnswering(Answering::AtOnce);
        env.keychain().answerHeld();
        QVERIFY(info.isLoaded());
        QVERIFY(!info.isSignedIn());
        QCOMPARE(info.sessionState(), SessionLife::State::HeldBesideSignIn);
        QCOMPARE(told.passengers, QStringList { "/1001" });
        QCOMPARE(told.read, QStringList());
        QCOMPARE(told.unread, late ? 1 : 0);
        QCOMPARE(env.defaults().stringForKey("qelt_uid"), QString("1001"));

        if (end == "succeeds")
            signIn(info, "1002");
        else
            info.endSignIn(ticket, end == "failed" ? CnLoginInfo::SignInEnd::Failed : CnLoginInfo::SignInEnd::GivenUp);
        QCOMPARE(info.uid(), signedIn);
        QCOMPARE(told.passengers, QStringList({ "/1001", signedIn + "/" }));
        QCOMPARE(told.read, end == "succeeds" ? QStringList() : QStringList { "late" });
        const QString password = signedIn == "1001" ? "pw-1001" : "(none)";
        QCOMPARE(storedSession(env).mid(3),
            QStringList({ "qelt_token=tok+&#" + signedIn, "idx=12", "qelt_password=" + password }));
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), signedIn);
    }

    // A sign-in's end counts only once, and only when no other is under way: the stored session waits for the last.
    void theStoredSessionWaitsForTheLastSignInUnderWay()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.keychain().setAnswering(Answering::Holding);
        env.restart();
        CnLoginInfo& info = env.loginInfo();
        info.load();
        const quint64 first = info.beginSignIn();
        const quint64 second = info.beginSignIn();
        env.keychain().setAnswering(Answering::AtOnce);
        env.keychain().answerHeld();
        info.endSignIn(first, CnLoginInfo::SignInEnd::GivenUp);
        info.endSignIn(first, CnLoginInfo::SignInEnd::GivenUp);
        QCOMPARE(info.sessionState(), SessionLife::State::HeldBesideSignIn);
        info.endSignIn(second, CnLoginInfo::SignInEnd::Failed);
        QCOMPARE(info.uid(), QString("1001"));
        info.endSignIn(second, CnLoginInfo::SignInEnd::Failed);
        QCOMPARE(info.sessionState(), SessionLife::State::SignedIn);
    }

    // The user id is stored once the keychain holds its token: a start in between finds no half session, and a
    // sign-out before the keychain answered is not undone by its answer.
    void theUserIdFollowsTheStoredToken()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.keychain().setAnswering(Answering::Holding);
        signIn(env.loginInfo(), "1001");
        QVERIFY(!env.defaults().contains("qelt_uid"));
        env.keychain().answerHeld();
        QCOMPARE(env.defaults().stringForKey("qelt_uid"), QString("1001"));
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("12"));

        signIn(env.loginInfo(), "1002");
        QVERIFY(!env.defaults().contains("qelt_uid"));
        env.loginInfo().reset();
        env.loginInfo().save();
        env.keychain().answerHeld();
        QVERIFY(!env.defaults().contains("qelt_uid"));
        QVERIFY(!env.keychain().value(kService, "qelt_token"));
        restartWith(env, Answering::AtOnce);
        QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());
    }

    // While the keychain has not answered for the stored session, a save (a device token, say) leaves it as it is;
    // a sign-in meanwhile replaces it, and the late answer changes nothing.
    void whileTheSessionIsReadItIsLeftStored()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        const QStringList stored = storedSession(env);
        env.keychain().setAnswering(Answering::Holding);
        env.restart();
        CnLoginInfo& reading = env.loginInfo();
        reading.load();
        bool loaded = false;
        QObject context;
        reading.whenLoaded(&context, [&loaded] { loaded = true; });
        reading.setDeviceToken("<dev>");
        reading.save();
        QCOMPARE(storedSession(env), stored);
        env.keychain().answerHeld();
        QVERIFY(loaded);
        QCOMPARE(reading.uid(), QString("1001"));

        env.restart();
        env.loginInfo().load();
        env.keychain().setAnswering(Answering::AtOnce);
        signIn(env.loginInfo(), "1002");
        env.keychain().answerHeld();
        QCOMPARE(env.loginInfo().uid(), QString("1002"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1002"));
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1002"));
    }

    // The items of older versions stay until the keychain can be read; a later start takes them over.
    void olderItemsWaitForAReadableKeychain()
    {
        TestEnvironment env;
        for (const auto& [account, value] : { std::pair("token", "T1"), std::pair("uid", "1001") })
            env.keychain().setValue(kService, account, value);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("older versions"));
        restartWith(env, Answering::Refusing);
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(!env.defaults().contains("first_load"));
        QCOMPARE(env.keychain().count(), 2);

        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.keychain().value(kService, "token"), std::nullopt);
    }

    void tokenLeftInPreferencesWaitsForTheKeychain()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.defaults().setObjectForKey("old-token", "qelt_token");
        env.defaults().setObjectForKey("1001", "qelt_uid");
        env.keychain().setAnswering(MemoryKeychain::Answering::Refusing);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QVERIFY(env.defaults().contains("qelt_token"));

        env.keychain().setAnswering(MemoryKeychain::Answering::AtOnce);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QVERIFY(!env.defaults().contains("qelt_token"));
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("old-token"));
    }

    void unsafeUserIdIsRefused_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("parent folder") << QString("../1001");
        QTest::newRow("slash") << QString("a/b");
        QTest::newRow("dots") << QString("..");
        QTest::newRow("nul") << QString::fromUtf8("10\0001", 4);
        QTest::newRow("space") << QString("10 01");
    }

    void unsafeUserIdIsRefused()
    {
        QFETCH(QString, uid);
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        info.setUid(uid);
        QCOMPARE(info.uid(), QString("1001"));

        const QStringList before = QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        env.defaults().setObjectForKey(uid, "qelt_uid");
        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(!env.loginInfo().settingInfo());
        QCOMPARE(QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(TestCnLoginInfo)
#include "tst_cnlogininfo.moc"
