#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/QueuedKeychain.h"
#include "tests/foundation/AccountTestSupport.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace lantu;
using namespace lantu::AccountTest;

Q_DECLARE_METATYPE(lantu::MemoryKeychain::Answering)

namespace {

// Brings a run into one of the life's states, for the event to come: over a stored session of "1001" with a password,
// at a first start reading what older versions left for an event about them, or before the start of a run over what
// the last one stored; returns the ticket of the passenger's own sign-in when one is under way.
quint64 reach(TestEnvironment& env, const QString& state, const QString& event)
{
    if (state == "before the start") {
        env.loginInfo().load();
        if (event == "start with a session stored")
            signIn(env.loginInfo(), "1001", "pw-1001");
        env.keychain().setAnswering(Answering::Holding);
        env.restart();
        return 0;
    }
    const bool firstStart = event.contains("older");
    const bool nothingStored = state.startsWith("signed out") || firstStart;
    if (!nothingStored) {
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001", "pw-1001");
    }
    const bool reading = state.startsWith("reading") || state.startsWith("held") || state.startsWith("unread");
    env.keychain().setAnswering(reading ? Answering::Holding : Answering::AtOnce);
    if (firstStart) {
        env.keychain().setValue(kService, "uid", "1001");
        env.keychain().setValue(kService, "token", "older-token");
        env.keychain().setValue(kService, "mobile", "13900000000");
        env.keychain().setValue(kService, "idx", "12");
    } else if (nothingStored) {
        env.loginInfo().load();
    }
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

// Who is signed in, and whose stored session waits for the next start, as the app should know them: "signed-in/kept".
QString passengersOf(const CnLoginInfo& info)
{
    return info.uid() + "/" + (info.isSignedIn() ? QString() : CnLoginInfo::storedSessionUid());
}

// The run knows who is signed in: its start has read what was stored, and it has not ended.
bool knowsPassengers(const CnLoginInfo& info)
{
    return info.isLoaded() && info.sessionState().session != SessionLife::Session::Ended;
}

// What a step came to, seen through the account state before and after it.
struct Seen
{
    explicit Seen(const CnLoginInfo& info)
        : known(knowsPassengers(info))
        , passengers(passengersOf(info))
        , uid(info.uid())
        , idx(info.idxValue())
        , session(info.sessionSerial())
    {
    }
    bool known;
    QString passengers;
    QString uid;
    int idx;
    quint64 session;
};

} // namespace

// The session's life as the account state carries it out: each state reached as a run reaches it, each event made
// as a run makes it, through the keychain and the notices the account state really makes.
class TestCnLoginInfoLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:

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
        const char* const kEverySecretRemoved
            = "remove mobile, remove password, remove token, remove uid, "
              "remove devicetoken, remove qelt_token, remove idx, remove qelt_password";
        // clang-format off
        row("before the start", "start with a session stored", "reading",
            "read qelt_token, read idx, read qelt_password", "");
        row("before the start", "start with nothing stored", "signed out", "", "");
        row("reading", "stored session given", "signed in", "", "signed in in time");
        row("reading", "no stored session", "signed out", kEverySecretRemoved, "");
        row("reading", "stored session unavailable", "unread", "", "unread");
        row("reading", "older session given", "signed in",
            "remove mobile, remove password, remove token, remove uid, remove devicetoken, remove qelt_password, "
            "write qelt_token, write idx",
            "signed in in time");
        row("reading", "no older session", "signed out", kEverySecretRemoved, "");
        row("reading", "older items unavailable", "unread", "", "");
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
        row("held beside a sign-in", "keychain answers again", "held beside a sign-in", "", "");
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
        row("signed in", "keychain answers again", "signed in", "", "");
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
        row("signed out", "keychain answers again", "signed out", "", "");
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
        // clang-format on
    }

    // The account state carries out each step of its life through the keychain and the notices it really makes:
    // reached the way a run reaches it, each state meets each event a run can bring it. Whatever the step, what it
    // comes to obeys the rules of the life: loading finishes once the start's reading ends; the app is told who is
    // signed in, and whose stored session waits, exactly when either changes once the run knows; the account index
    // read at the start is nobody's unless its session is signed in; a request asked before a session began or ended
    // is of another session; and a sign-in is under way exactly while one of the passenger's is.
    void theAccountCarriesItsLifeOut()
    {
        QFETCH(QString, state);
        QFETCH(QString, event);
        TestEnvironment env;
        const quint64 ticket = reach(env, state, event);
        CnLoginInfo& info = env.loginInfo();
        if (state != "before the start")
            QCOMPARE(QString::fromLatin1(SessionLife::name(info.sessionState())), state);
        int loaded = 0;
        QObject waiter;
        info.whenLoaded(&waiter, [&loaded] { ++loaded; });
        const Seen before(info);
        RecordingKeychain keychain(env.keychainQueue());
        Keychain::setInstance(&keychain);
        Told told;
        quint64 begun = 0;
        if (event.startsWith("start")) {
            info.load();
        } else if (event == "stored session given" || event == "no stored session" || event == "older session given"
            || event == "no older session") {
            if (event == "no stored session")
                env.keychain().removeValue(kService, "qelt_token");
            if (event == "no older session")
                env.keychain().removeValue(kService, "token");
            env.keychain().setAnswering(Answering::AtOnce);
            env.keychain().answerHeld();
        } else if (event == "stored session unavailable" || event == "older items unavailable") {
            env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        } else if (event == "keychain answers again") {
            if (env.keychain().heldCount() == 0)
                env.lockAndUnlockKeyring();
            env.keychain().setAnswering(Answering::AtOnce);
            env.keychain().answerHeld();
        } else if (event == "sign-in begun") {
            begun = info.beginSignIn();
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
        QTEST(told.inShort().join(", "), "told");

        const Seen after(info);
        QCOMPARE(info.isLoaded(), !SessionLife::isReading(info.sessionState()));
        QCOMPARE(loaded, info.isLoaded() ? 1 : 0);
        const bool changed = after.known && (!before.known || after.passengers != before.passengers);
        QCOMPARE(told.passengers, changed ? QStringList { after.passengers } : QStringList());
        if (!after.known)
            return;
        QCOMPARE(after.idx, after.uid.isEmpty() ? 0 : 12);
        const bool newSession = after.uid != before.uid || event == "sign-in succeeded";
        QCOMPARE(after.session != before.session, newSession);
        const bool underWay = info.isSignInUnderWay(ticket) || info.isSignInUnderWay(begun);
        QCOMPARE(info.sessionState().signInUnderWay, underWay);
    }

    void aSignInUnderWayHoldsTheStoredSession_data()
    {
        QTest::addColumn<bool>("late");
        // What happens while the session is held that leaves it held: a second sign-in begun, and then the first
        // given up, or the keychain answering again after a call that waited on the locked keyring's prompt.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("signedIn");
        const auto row = [](const char* name, bool late, const char* meanwhile, const char* end, const char* signedIn) {
            QTest::newRow(name) << late << QString(meanwhile) << QString(end) << QString(signedIn);
        };
        row("in time, the sign-in succeeds", false, "", "succeeds", "1002");
        row("late, the sign-in succeeds", true, "", "succeeds", "1002");
        row("in time, the sign-in given up", false, "", "given up", "1001");
        row("late, the sign-in given up", true, "", "given up", "1001");
        row("in time, the sign-in failed", false, "", "failed", "1001");
        row("in time, a second sign-in begun, both given up", false, "a second sign-in", "given up", "1001");
        row("late, a second sign-in begun, the last failed", true, "a second sign-in", "failed", "1001");
        row("in time, the keychain answers again, the sign-in given up", false, "keychain answers again", "given up",
            "1001");
        row("late, the keychain answers again, the sign-in failed", true, "keychain answers again", "failed", "1001");
    }

    // While the passenger's own sign-in is under way, the stored session that the keychain gives (in time, or after
    // the give-up once the keyring answers) signs nobody in and tells nothing: it is held, through whatever leaves it
    // so. A sign-in that succeeds replaces it and its secrets; the last one under way given up or failed leaves it to
    // be used as if nothing had begun, with its token and index and its passenger's record.
    void aSignInUnderWayHoldsTheStoredSession()
    {
        QFETCH(bool, late);
        QFETCH(QString, meanwhile);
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
        const quint64 first = info.beginSignIn();
        env.keychain().setAnswering(Answering::AtOnce);
        env.keychain().answerHeld();
        QVERIFY(info.isLoaded());
        QVERIFY(!info.isSignedIn());
        QCOMPARE(info.sessionState(), SessionLife::State({ SessionLife::Session::Held, true }));
        QCOMPARE(told.passengers, QStringList { "/1001" });
        QCOMPARE(told.read, QStringList());
        QCOMPARE(told.unread, late ? 1 : 0);
        QCOMPARE(env.defaults().stringForKey("qelt_uid"), QString("1001"));

        quint64 last = first;
        if (meanwhile == "a second sign-in") {
            last = info.beginSignIn();
            info.endSignIn(first, CnLoginInfo::SignInEnd::GivenUp);
        } else if (meanwhile == "keychain answers again") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
            env.lockAndUnlockKeyring();
        }
        QCOMPARE(info.sessionState(), SessionLife::State({ SessionLife::Session::Held, true }));
        QVERIFY(!info.isSignedIn());
        QCOMPARE(told.passengers, QStringList { "/1001" });

        if (end == "succeeds")
            signIn(info, "1002");
        else
            info.endSignIn(last, end == "failed" ? CnLoginInfo::SignInEnd::Failed : CnLoginInfo::SignInEnd::GivenUp);
        QCOMPARE(info.uid(), signedIn);
        QCOMPARE(info.token(), "tok+&#" + signedIn);
        QCOMPARE(info.idxValue(), 12);
        QCOMPARE(info.personInfo().value_or(QVariantMap()).value("name"), QVariant("Li"));
        QCOMPARE(info.sessionState(), SessionLife::State({ SessionLife::Session::SignedIn, false }));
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
        QCOMPARE(info.sessionState(), SessionLife::State({ SessionLife::Session::Held, true }));
        info.endSignIn(second, CnLoginInfo::SignInEnd::Failed);
        QCOMPARE(info.uid(), QString("1001"));
        info.endSignIn(second, CnLoginInfo::SignInEnd::Failed);
        QCOMPARE(info.sessionState(), SessionLife::State({ SessionLife::Session::SignedIn, false }));
    }
};

QTEST_GUILESS_MAIN(TestCnLoginInfoLife)
#include "tst_cnlogininfo_life.moc"
