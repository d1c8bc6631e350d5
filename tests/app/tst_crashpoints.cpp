#include "app/AddressMemory.h"
#include "app/PassengerData.h"
#include "foundation/CnLoginInfo.h"
#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/QueuedKeychain.h"
#include "tests/app/DurableWrites.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace lantu;

namespace {

using Answering = MemoryKeychain::Answering;
using Picture = DurableWrites::Picture;

const QString kA = QStringLiteral("1001");
const QString kB = QStringLiteral("1002");
const QStringList kMemoryKeys { "memory.from", "memory.to", "memory.quick", "memory.update" };

// Each passenger's secrets and memory say whose they are.
QString tokenOf(const QString& uid)
{
    return "tok-" + uid;
}

int idxOf(const QString& uid)
{
    return uid == kA ? 11 : 22;
}

QString passwordOf(const QString& uid)
{
    return "pw-" + uid;
}

// Places and histories the service never gave: only the preferences hold them.
QVariantMap memoryOf(const QString& uid)
{
    const auto named = [&uid](const char* what) { return QVariant(QString::fromUtf8(what) + uid); };
    return { { "memory.from", QVariantList { named("上车点 ") } }, { "memory.to", QVariantList { named("目的地 ") } },
        { "memory.quick", QVariantMap { { "homecfg", named("家 ") } } }, { "memory.update", named("时间 ") } };
}

// "" for nothing, the passenger whose memory it is, or "mixed".
QString whose(const QVariantMap& records)
{
    if (records.isEmpty())
        return {};
    for (const QString& uid : { kA, kB }) {
        if (records == memoryOf(uid))
            return uid;
    }
    return QStringLiteral("mixed");
}

QVariantMap heldIn(const QVariantMap& preferences)
{
    QVariantMap held;
    for (const QString& key : kMemoryKeys) {
        if (preferences.contains(key))
            held.insert(key, preferences.value(key));
    }
    return held;
}

QVariantMap asideIn(const QVariantMap& preferences)
{
    QVariantMap aside;
    for (const QString& name : preferences.value(PassengerData::kAsideRecordsKey).toStringList())
        aside.insert(name, preferences.value(PassengerData::kAsideRecordPrefix + name));
    return aside;
}

QVariantMap preferencesNow()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->synchronize();
    return PropertyList::readDictionaryFile(defaults->filePath()).value_or(QVariantMap());
}

// The passenger's memory as the ride subsystem keeps it: records in the preferences, each change written at once.
class PreferencesMemory final : public AddressMemory
{
public:
    bool needSynchronizeAddr() override { return !defaults()->contains("memory.from"); }
    bool needSynchronizeQuickLocation() override { return !defaults()->contains("memory.quick"); }
    void setFromAddr(const QVariant& downloaded) override { set("memory.from", downloaded); }
    void setToAddr(const QVariant& downloaded) override { set("memory.to", downloaded); }
    void saveLocationSelIndex(const std::optional<QVariantMap>& place, int) override
    {
        set("memory.quick", place.value_or(QVariantMap()));
    }
    QVariantMap passengersRecords() override { return heldIn(preferencesNow()); }
    void putBackPassengersRecords(const QVariantMap& records) override
    {
        for (const QString& key : kMemoryKeys) {
            if (records.contains(key))
                defaults()->setObjectForKey(records.value(key), key);
            else
                defaults()->removeObjectForKey(key);
        }
        defaults()->synchronize();
    }
    void forgetPassengersRecords() override { putBackPassengersRecords({}); }

private:
    static UserDefaults* defaults() { return UserDefaults::standardUserDefaults(); }
    static void set(const QString& key, const QVariant& value)
    {
        defaults()->setObjectForKey(value, key);
        defaults()->synchronize();
    }
};

// What happened in a run, by the number of durable writes made before it (-1: before the run began).
struct History
{
    QList<std::pair<int, QString>> signedIn;
    QList<std::pair<int, QString>> signedOut;
    QList<std::pair<int, QString>> memoryGiven;
    QList<int> toldNotKept;
};

// One start of the app as far as the session goes: the account state over the test's files and keychain, the
// passenger's memory handed over as the signed-in session does, and what the passenger was told.
class Run final : public QObject
{
public:
    explicit Run(TestEnvironment& env)
        : m_env(env)
    {
        NotificationCenter* center = NotificationCenter::defaultCenter();
        center->addObserver(this, CnLoginInfo::kPassengerChangedNotification, [this](const Notification& n) {
            PassengerData(memory).handOver(n.userInfo.value(CnLoginInfo::kSignedInKey).toString(),
                n.userInfo.value(CnLoginInfo::kKeptKey).toString());
        });
        center->addObserver(this, CnLoginInfo::kSessionNotKeptNotification, [this](const Notification&) {
            if (writes)
                history.toldNotKept << writes->count();
        });
        center->addObserver(
            this, CnLoginInfo::kEarlierSessionNotKeptNotification, [this](const Notification&) { ++earlierNotKept; });
    }

    TestEnvironment& env() { return m_env; }
    CnLoginInfo& account() { return m_env.loginInfo(); }

    // A start over the files as they are, with the keychain answering so.
    void start(Answering answering)
    {
        m_env.keychain().setAnswering(answering);
        m_env.restart();
        account().load();
        settle();
    }
    // The event loop runs until the keychain has answered what it answers.
    void settle()
    {
        for (int round = 0; round < 500 && (round < 5 || m_env.keychainQueue().pendingCount() > 0); ++round)
            QCoreApplication::processEvents();
    }
    // The keyring's prompt was left open until the app gave up on it.
    void giveUp()
    {
        m_env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        settle();
    }
    // The keyring answers, late: what was held is answered, and from then on it answers from its own thread.
    void unlock()
    {
        m_env.keychain().setAnswering(Answering::Later);
        m_env.keychain().answerHeld();
        settle();
    }
    // The passenger's own sign-in by code, and the service's memory of them downloaded once it is theirs.
    void signIn(const QString& uid)
    {
        account().beginSignIn();
        record(history.signedIn, uid);
        account().signInSucceeded({ uid, tokenOf(uid), idxOf(uid), passwordOf(uid) });
        settle();
    }
    void giveMemory(const QString& uid)
    {
        record(history.memoryGiven, uid);
        memory.putBackPassengersRecords(memoryOf(uid));
        settle();
    }
    void signOut()
    {
        record(history.signedOut, account().uid());
        account().reset();
        account().save();
        settle();
    }
    void closeWindow()
    {
        account().exit(std::chrono::milliseconds(0));
        settle();
    }

    PreferencesMemory memory;
    DurableWrites* writes = nullptr;
    History history;
    int earlierNotKept = 0;

private:
    void record(QList<std::pair<int, QString>>& events, const QString& uid)
    {
        events.append({ writes ? writes->count() : 0, uid });
    }

    TestEnvironment& m_env;
};

// A run with passenger A signed in and their memory, left stored for the next start.
void storedPassengerA(Run& run)
{
    run.start(Answering::Later);
    run.signIn(kA);
    run.giveMemory(kA);
}

struct Sequence
{
    std::function<void(Run&)> setUp;
    std::function<void(Run&)> play;
};

} // namespace

Q_DECLARE_METATYPE(Sequence)

// Every durable write of the session (the preferences and the keychain's entries) is a place where the process may be
// killed: each sequence is played once, the picture of what is on disk after each of its writes is taken, and a
// start from each picture (with the keyring open, and locked then unlocked late) must keep these rules: no secret of
// a passenger who left survives the keychain's answer; never a token with another passenger's index; no place or
// history of one passenger offered to another, nor recorded as another's; a passenger whose session survives keeps
// their memory; a sign-in left undecided is told.
class TestCrashPoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("lantu.*.warning=false\nlantu.*.info=false"));
    }

    void everyWriteIsACrashPoint_data()
    {
        QTest::addColumn<Sequence>("sequence");
        const auto nothing = [](Run&) {};
        QTest::newRow("a first sign-in") << Sequence { nothing, [](Run& run) {
                                                          run.start(Answering::Later);
                                                          run.signIn(kA);
                                                          run.giveMemory(kA);
                                                      } };
        QTest::newRow("a sign-in over a stored session") << Sequence { storedPassengerA, [](Run& run) {
                                                                          run.start(Answering::Later);
                                                                          run.signIn(kB);
                                                                          run.giveMemory(kB);
                                                                      } };
        QTest::newRow("a sign-in during the read") << Sequence { storedPassengerA, [](Run& run) {
                                                                    run.start(Answering::Holding);
                                                                    run.signIn(kB);
                                                                    run.unlock();
                                                                    run.giveMemory(kB);
                                                                } };
        QTest::newRow("a sign-in after the read gave up, kept after all")
            << Sequence { storedPassengerA, [](Run& run) {
                             run.start(Answering::Holding);
                             run.giveUp();
                             run.signIn(kB);
                             run.unlock();
                             run.giveMemory(kB);
                         } };
        QTest::newRow("a late unlock: set aside and put back") << Sequence { storedPassengerA, [](Run& run) {
                                                                                run.start(Answering::Holding);
                                                                                run.giveUp();
                                                                                run.unlock();
                                                                            } };
        QTest::newRow("set aside, then the same passenger's sign-in") << Sequence { storedPassengerA, [](Run& run) {
                                                                                       run.start(Answering::Holding);
                                                                                       run.giveUp();
                                                                                       run.signIn(kA);
                                                                                       run.unlock();
                                                                                   } };
        QTest::newRow("a sign-out, the keyring open") << Sequence { storedPassengerA, [](Run& run) {
                                                                       run.start(Answering::Later);
                                                                       run.signOut();
                                                                       run.closeWindow();
                                                                   } };
        QTest::newRow("a sign-out, the keyring locked")
            << Sequence { storedPassengerA, [](Run& run) {
                             run.start(Answering::Later);
                             run.env().keychain().setAnswering(Answering::Holding);
                             run.signOut();
                             run.closeWindow();
                         } };
        QTest::newRow("a sign-out, then another passenger") << Sequence { storedPassengerA, [](Run& run) {
                                                                             run.start(Answering::Later);
                                                                             run.signOut();
                                                                             run.signIn(kB);
                                                                             run.giveMemory(kB);
                                                                         } };
    }

    void everyWriteIsACrashPoint()
    {
        QFETCH(Sequence, sequence);
        QList<Picture> pictures;
        History history;
        {
            TestEnvironment env;
            Run run(env);
            sequence.setUp(run);
            run.history = {};
            run.settle();
            DurableWrites writes(AppPaths::preferencesFile(), env.keychain());
            run.writes = &writes;
            if (const QString held = whose(heldIn(preferencesNow())); !held.isEmpty())
                run.history.memoryGiven.append({ -1, held });
            sequence.play(run);
            run.writes = nullptr;
            pictures = writes.pictures();
            history = run.history;
        }
        QVERIFY(pictures.size() > 1);
        for (int k = 0; k < pictures.size(); ++k) {
            for (const bool lockedAtFirst : { false, true }) {
                const QString broken = brokenRule(pictures, history, k, lockedAtFirst);
                if (!broken.isEmpty()) {
                    QFAIL(qPrintable(
                        QStringLiteral("killed after write %1 of %2 (%3), started again with the keyring %4: %5")
                            .arg(k)
                            .arg(pictures.size() - 1)
                            .arg(pictures.at(k).write, lockedAtFirst ? "locked" : "open", broken)));
                }
            }
        }
        s_crashPoints += int(pictures.size()) - 1;
        ++s_sequences;
    }

    void cleanupTestCase()
    {
        qInfo().noquote() << s_sequences << "sequences," << s_crashPoints << "crash points, each started again twice";
    }

private:
    // The first rule a start from the k-th picture breaks, or nothing.
    static QString brokenRule(const QList<Picture>& pictures, const History& history, int k, bool lockedAtFirst)
    {
        const Picture& picture = pictures.at(k);
        if (const QString broken = brokenOnDisk(picture); !broken.isEmpty())
            return broken;
        TestEnvironment env;
        DurableWrites::restore(picture, AppPaths::preferencesFile(), env.keychain());
        Run run(env);
        const QString stored = picture.preferences.value("qelt_uid").toString();
        // Locked, the start reads nothing and asks the keychain nothing it could prompt for; the keyring unlocked late
        // answers what it was asked, and the next start finds it open.
        if (lockedAtFirst) {
            run.start(Answering::Holding);
            run.giveUp();
            const QString held = whose(heldIn(preferencesNow()));
            if (!held.isEmpty() && held != run.account().uid())
                return QStringLiteral("signed out for now, %1's memory is held").arg(held);
            run.unlock();
            run.closeWindow();
        }
        run.start(Answering::Later);
        const QString signedIn = run.account().uid();
        if (const QString broken = brokenSecrets(env, signedIn); !broken.isEmpty())
            return broken;
        const QVariantMap after = preferencesNow();
        const QString held = whose(heldIn(after));
        if (!held.isEmpty() && held != signedIn)
            return QStringLiteral("%1 is offered %2's memory").arg(signedIn.isEmpty() ? "nobody" : signedIn, held);
        if (keptMemoryOnDisk(pictures, history, k, stored) && signedIn == stored && held != stored)
            return QStringLiteral("%1's session survived without their memory (%2)").arg(stored, held);
        if (undecidedSignIn(pictures, history, k) && run.earlierNotKept == 0)
            return QStringLiteral("a sign-in left undecided is not told");
        return {};
    }

    // What a start would read as it stands: the memory held is whose the preferences say, the memory set aside its
    // owner's, and no token lies beside another passenger's index that a start would read with it.
    static QString brokenOnDisk(const Picture& picture)
    {
        const QVariantMap& preferences = picture.preferences;
        const QString owner = preferences.value(PassengerData::kOwnerKey).toString();
        const QString held = whose(heldIn(preferences));
        if (!owner.isEmpty() && !held.isEmpty() && held != owner)
            return QStringLiteral("%1 is recorded as the owner of %2's memory").arg(owner, held);
        const QString aside = whose(asideIn(preferences));
        if (!aside.isEmpty() && aside != preferences.value(PassengerData::kAsideOwnerKey).toString())
            return QStringLiteral("%1's memory is set aside as another's").arg(aside);
        const QString stored = preferences.value("qelt_uid").toString();
        const QString idx = picture.keychain.value("idx");
        const bool idxRead
            = !idx.isEmpty() && !preferences.value("keychain_removals_due").toStringList().contains("idx");
        if (!stored.isEmpty() && picture.keychain.value("qelt_token") == tokenOf(stored) && idxRead
            && idx.toInt() != idxOf(stored))
            return QStringLiteral("%1's stored token lies beside another passenger's index").arg(stored);
        return {};
    }

    // Once the keychain has answered, it holds the secrets of the passenger whose session is stored, and nobody else's.
    static QString brokenSecrets(TestEnvironment& env, const QString& signedIn)
    {
        const QString stored = env.defaults().stringForKey("qelt_uid");
        const QString service = QString::fromLatin1(CnLoginInfo::kKeychainService);
        const QHash<QString, QString> expected { { "qelt_token", tokenOf(stored) },
            { "idx", QString::number(idxOf(stored)) }, { "qelt_password", passwordOf(stored) } };
        for (const QString& account : DurableWrites::accounts()) {
            const std::optional<QString> value = env.keychain().value(service, account);
            if (value && (stored.isEmpty() || *value != expected.value(account)))
                return QStringLiteral("the keychain keeps %1 = %2 with %3 stored").arg(account, *value, stored);
        }
        if (signedIn.isEmpty())
            return {};
        const CnLoginInfo& account = env.loginInfo();
        if (account.token() != tokenOf(signedIn) || account.idxValue() != idxOf(signedIn))
            return QStringLiteral("%1 signed in with the token %2 and the index %3")
                .arg(signedIn, account.token())
                .arg(account.idxValue());
        return {};
    }

    // The stored passenger's memory was on disk, and their session with it, from a write until the k-th.
    static bool keptMemoryOnDisk(const QList<Picture>& pictures, const History& history, int k, const QString& stored)
    {
        if (stored.isEmpty())
            return false;
        for (const auto& [given, uid] : history.memoryGiven) {
            const int onDiskFrom = given < 0 ? 0 : given + 1;
            if (uid != stored || onDiskFrom > k)
                continue;
            bool onDisk = true;
            for (int j = onDiskFrom; j <= k && onDisk; ++j)
                onDisk = pictures.at(j).preferences.value("qelt_uid").toString() == stored;
            if (onDisk)
                return true;
        }
        return false;
    }

    // A passenger signed in before the k-th write, neither stored by then nor signed out, nor told that the
    // keychain did not keep them.
    static bool undecidedSignIn(const QList<Picture>& pictures, const History& history, int k)
    {
        const QString stored = pictures.at(k).preferences.value("qelt_uid").toString();
        for (const auto& [at, uid] : history.signedIn) {
            if (at >= k || uid == stored)
                continue;
            const auto later = [at = at, k](int when) { return when >= at && when < k; };
            const bool signedOut = std::any_of(history.signedOut.cbegin(), history.signedOut.cend(),
                [&](const auto& event) { return later(event.first); });
            const bool told = std::any_of(history.toldNotKept.cbegin(), history.toldNotKept.cend(), later);
            if (!signedOut && !told)
                return true;
        }
        return false;
    }

    static inline int s_sequences = 0;
    static inline int s_crashPoints = 0;
};

QTEST_GUILESS_MAIN(TestCrashPoints)
#include "tst_crashpoints.moc"
