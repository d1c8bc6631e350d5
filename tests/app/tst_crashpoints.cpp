#include "app/PassengerData.h"
#include "app/UpdateNotice.h"
#include "foundation/CnLoginInfo.h"
#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/QueuedKeychain.h"
#include "ride/PinHelper.h"
#include "ride/RideSubsystem.h"
#include "tests/app/DurableWrites.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>
#include <QTest>

#include <functional>
#include <map>
#include <utility>

using namespace lantu;

namespace {

using Answering = MemoryKeychain::Answering;
using Picture = DurableWrites::Picture;

const QString kA = QStringLiteral("1001");
const QString kB = QStringLiteral("1002");
const QString kPart = QStringLiteral("a part");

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

QString service()
{
    return QString::fromLatin1(CnLoginInfo::kKeychainService);
}

// Places and histories the service never gave, and when the update reminder was declined: only the preferences hold
// them.
QVariantMap memoryOf(const QString& uid)
{
    const auto named = [&uid](const char* what) { return QVariant(QString::fromUtf8(what) + uid); };
    const QVariantMap home { { "addr", named("家 ") }, { "desc", named("家 ") } };
    return { { PinHelper::kFromKey, QVariantList { QVariantMap { { "addr", named("上车点 ") }, { "pin", 0 } } } },
        { PinHelper::kToKey, QVariantList { QVariantMap { { "addr", named("目的地 ") }, { "pin", 0 } } } },
        { PinHelper::kQuickLocationKey, QVariantMap { { "homecfg", QVariantList { home } } } },
        { UpdateNotice::kCheckUpdateIntervalKey, qint64(1700000000) + idxOf(uid) } };
}

// "" for nothing, the passenger whose whole memory it is, or kPart.
QString whose(const QVariantMap& records)
{
    if (records.isEmpty())
        return {};
    for (const QString& uid : { kA, kB }) {
        if (records == memoryOf(uid))
            return uid;
    }
    return kPart;
}

QVariantMap heldIn(const QVariantMap& preferences)
{
    QVariantMap held;
    for (const QString& key : memoryOf(kA).keys()) {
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

// Something that happened in a run, after `at` durable writes (-1: before the run began), to a passenger or to none.
struct Happening
{
    int at;
    QString uid;
};

struct History
{
    QList<Happening> signedIn;
    QList<Happening> signedOut;
    QList<Happening> memoryGiven;
    QList<Happening> toldNotKept;

    // An earlier run's, as the next run sees it from its beginning: a sign-in then left undecided (neither stored,
    // signed out nor shown not kept), and the memory `held` given.
    History before(const QString& stored, const QString& held) const
    {
        History earlier;
        for (const auto& [at, uid] : signedIn) {
            const auto later = [at = at](const Happening& happening) { return happening.at >= at; };
            const bool decided = uid == stored || std::any_of(signedOut.cbegin(), signedOut.cend(), later)
                || std::any_of(toldNotKept.cbegin(), toldNotKept.cend(), later);
            if (!decided)
                earlier.signedIn.append({ -1, uid });
        }
        if (!held.isEmpty())
            earlier.memoryGiven.append({ -1, held });
        return earlier;
    }
};

// What is on disk after each durable write since a run began (the picture before any, then one after each), and
// what happened meanwhile.
struct Chain
{
    QList<Picture> pictures;
    History history;

    // This chain killed after its k-th write, then `next` (a start from that picture) until its end.
    Chain killedAfter(int k, const Chain& next) const
    {
        const auto joined = [k](const QList<Happening>& before, const QList<Happening>& after) {
            QList<Happening> happened;
            std::copy_if(before.cbegin(), before.cend(), std::back_inserter(happened),
                [k](const Happening& happening) { return happening.at < k; });
            for (const Happening& happening : after)
                happened.append({ happening.at + k, happening.uid });
            return happened;
        };
        const History& then = next.history;
        return { pictures.mid(0, k + 1) + next.pictures.mid(1),
            { joined(history.signedIn, then.signedIn), joined(history.signedOut, then.signedOut),
                joined(history.memoryGiven, then.memoryGiven), joined(history.toldNotKept, then.toldNotKept) } };
    }
};

// One start of the app as far as the session goes: the account state over the test's files and keychain, the
// passenger's memory handed over as the signed-in session does it, through the ride subsystem's own records, and what
// the passenger was shown. A notice of a sign-in not kept is shown once the event loop has run after it was posted,
// as the window's toast is; the run may be killed between the two.
class Run final : public QObject
{
public:
    explicit Run(TestEnvironment& env)
        : m_env(env)
    {
        NotificationCenter* center = NotificationCenter::defaultCenter();
        center->addObserver(this, CnLoginInfo::kPassengerChangedNotification, [this](const Notification& n) {
            PassengerData(m_memory).handOver(n.userInfo.value(CnLoginInfo::kSignedInKey).toString(),
                n.userInfo.value(CnLoginInfo::kKeptKey).toString());
        });
        for (const QString& notice :
            { CnLoginInfo::kSessionNotKeptNotification, CnLoginInfo::kEarlierSessionNotKeptNotification }) {
            center->addObserver(this, notice, [this](const Notification& n) {
                m_posted << n.name;
                if (writes)
                    writes->reached(QStringLiteral("posted, not shown yet"));
            });
        }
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
    // The event loop runs until the keychain has answered what it answers, and the window shows what it was told.
    void settle()
    {
        runEventLoop();
        showNotices();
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
    // The passenger's own sign-in by code.
    void signIn(const QString& uid)
    {
        account().beginSignIn();
        record(history.signedIn, uid);
        account().signInSucceeded({ uid, tokenOf(uid), idxOf(uid), passwordOf(uid) });
        settle();
    }
    // What the service and the passenger's rides give is written here all at once, so that a part of a memory on
    // disk is one that the app tore.
    void giveMemory(const QString& uid)
    {
        record(history.memoryGiven, uid);
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        const QVariantMap records = memoryOf(uid);
        for (auto entry = records.cbegin(); entry != records.cend(); ++entry)
            defaults->setObjectForKey(entry.value(), entry.key());
        defaults->synchronize();
        settle();
    }
    // The service took the signed-in passenger's new nickname, which is saved with the session.
    void saveNickname(const QString& name)
    {
        QVariantMap person = account().personInfo().value_or(QVariantMap());
        person.insert("name", name);
        account().setPersonInfo(person);
        account().save();
        settle();
    }
    void signOut()
    {
        record(history.signedOut, account().uid());
        account().reset();
        account().save();
        settle();
    }
    // What the window had still to show goes with it.
    void closeWindow()
    {
        account().exit(std::chrono::milliseconds(0));
        m_posted.clear();
        runEventLoop();
    }

    // Whose memory the app holds.
    QString held() { return whose(m_memory.passengersRecords()); }

    DurableWrites* writes = nullptr;
    History history;
    int earlierNotKeptShown = 0;

private:
    void record(QList<Happening>& happenings, const QString& uid = {})
    {
        happenings.append({ writes ? writes->count() : 0, uid });
    }
    void runEventLoop()
    {
        for (int round = 0; round < 500 && (round < 5 || m_env.keychainQueue().pendingCount() > 0); ++round)
            QCoreApplication::processEvents();
    }
    void showNotices()
    {
        for (const QString& notice : std::exchange(m_posted, {})) {
            record(history.toldNotKept);
            earlierNotKeptShown += notice == CnLoginInfo::kEarlierSessionNotKeptNotification;
            account().noticeShown(notice);
            runEventLoop();
        }
    }

    TestEnvironment& m_env;
    RideSubsystem m_memory;
    QStringList m_posted;
};

// A run with passenger A signed in and their memory, left stored for the next start.
void storedPassengerA(Run& run)
{
    run.start(Answering::Later);
    run.signIn(kA);
    run.giveMemory(kA);
}

// Passenger A's session left stored, and the keyring has lost its token since.
void halfASessionStored(Run& run)
{
    storedPassengerA(run);
    run.env().keychain().removeValue(service(), "qelt_token");
}

// B's sign-in over A's stored session, the run ended while the keyring's prompt held its writes, which the keyring
// carried out once the run had gone.
void signInLeftUndecided(Run& run)
{
    storedPassengerA(run);
    run.start(Answering::Later);
    run.env().keychain().setAnswering(Answering::Holding);
    run.signIn(kB);
    run.closeWindow();
    run.env().keychain().setValue(service(), "qelt_password", passwordOf(kB));
    run.env().keychain().setValue(service(), "qelt_token", tokenOf(kB));
}

// A value as the preferences file holds it: an integer reads back as one kind whichever it was written as, and a list
// of texts as a list.
void writeAsStored(QDataStream& stream, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        stream << quint8('d') << qint64(map.size());
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            stream << entry.key();
            writeAsStored(stream, entry.value());
        }
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        stream << quint8('a') << qint64(list.size());
        for (const QVariant& item : list)
            writeAsStored(stream, item);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        stream << quint8('i') << value.toLongLong();
        return;
    default:
        stream << value;
    }
}

// What tells pictures apart: two with the same key are the same files and entries, which a start reads alike.
QByteArray keyOf(const Picture& picture)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    writeAsStored(stream, picture.preferences);
    stream << picture.keychain;
    return key;
}

struct Sequence
{
    std::function<void(Run&)> setUp;
    std::function<void(Run&)> play;
};

// What a start from a picture came to: the first rule it broke that holds whatever came before, who was signed in,
// whose memory was held and whether the passenger was shown that a sign-in was not kept once the keychain had
// answered, and what that start wrote (the run with the keyring locked, until its window closed) and showed meanwhile.
struct Outcome
{
    QString broken;
    QString signedIn;
    QString held;
    bool told = false;
    Chain written;
};

} // namespace

Q_DECLARE_METATYPE(Sequence)

// Every durable write of the session (the preferences and the keychain's entries) is a place where the process may be
// killed: each sequence is played once, the picture of what is on disk after each of its writes is taken, and a
// start from each picture (with the keyring open, and locked then unlocked late) must keep these rules: no secret of
// a passenger who left survives the keychain's answer, and a session still stored is whole (its token in the
// keychain, its index where a start reads it); never a token with another passenger's index; no place or history of
// one passenger offered to another, nor recorded as another's, nor a part of a memory left on disk; a passenger whose
// session survives keeps their memory; a sign-in left undecided is shown to the passenger (told means shown: a notice
// posted but not shown yet is a place to be killed too). The start that recovers writes too: it is killed after each
// of its own writes in turn, and a start from there keeps the same rules. A start is a function of the picture it
// starts from, so each distinct picture is started from once in each way.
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
        QTest::newRow("a sign-in the keychain refuses")
            << Sequence { storedPassengerA, [](Run& run) {
                             run.start(Answering::Later);
                             run.env().keychain().setAnswering(Answering::Refusing);
                             run.signIn(kB);
                             run.giveMemory(kB);
                             run.closeWindow();
                         } };
        QTest::newRow("the nickname saved while signed in") << Sequence { storedPassengerA, [](Run& run) {
                                                                             run.start(Answering::Later);
                                                                             run.saveNickname("新名字");
                                                                         } };
        const auto start = [](Run& run) { run.start(Answering::Later); };
        QTest::newRow("a start that finds half a session") << Sequence { halfASessionStored, start };
        QTest::newRow("a start that finds a sign-in undecided") << Sequence { signInLeftUndecided, start };
    }

    void everyWriteIsACrashPoint()
    {
        QFETCH(Sequence, sequence);
        const Chain played = play(sequence);
        QVERIFY(played.pictures.size() > 1);
        const int count = int(played.pictures.size()) - 1;
        for (int k = 0; k <= count; ++k) {
            const QByteArray key = keyOf(played.pictures.at(k));
            for (const bool lockedAtFirst : { false, true }) {
                const QString killed
                    = QStringLiteral("killed after write %1 of %2 (%3), started again with the keyring %4")
                          .arg(k)
                          .arg(count)
                          .arg(played.pictures.at(k).write, keyring(lockedAtFirst));
                const Outcome& outcome = startFrom(played.pictures.at(k), key, lockedAtFirst);
                if (const QString broken = brokenRule(played, k, outcome); !broken.isEmpty())
                    QFAIL(qPrintable(killed + ": " + broken));
                const QString failed = killedInTheNextStart(played.killedAfter(k, outcome.written), k);
                if (!failed.isEmpty())
                    QFAIL(qPrintable(killed + ", " + failed));
            }
        }
        s_crashPoints += count;
        ++s_sequences;
    }

    void cleanupTestCase()
    {
        qInfo().noquote() << s_sequences << "sequences," << s_crashPoints << "crash points in them,"
                          << s_crashPointsInStarts << "in the starts from them;" << s_outcomes.size()
                          << "starts from distinct pictures";
    }

private:
    static QString keyring(bool lockedAtFirst) { return lockedAtFirst ? "locked" : "open"; }

    static Chain play(const Sequence& sequence)
    {
        TestEnvironment env;
        Run run(env);
        sequence.setUp(run);
        run.settle();
        run.history = run.history.before(CnLoginInfo::storedSessionUid(), run.held());
        DurableWrites writes(AppPaths::preferencesFile(), preferencesNow(), env.keychain());
        run.writes = &writes;
        sequence.play(run);
        run.writes = nullptr;
        return { writes.pictures(), run.history };
    }

    // The chain killed after its k-th write and started again, now killed after each write of that start in turn and
    // started again: the first rule broken, or nothing.
    static QString killedInTheNextStart(const Chain& chain, int k)
    {
        const int count = int(chain.pictures.size()) - 1 - k;
        for (int j = 1; j <= count; ++j) {
            const QByteArray key = keyOf(chain.pictures.at(k + j));
            for (const bool lockedAtFirst : { false, true }) {
                const Outcome& outcome = startFrom(chain.pictures.at(k + j), key, lockedAtFirst);
                if (const QString broken = brokenRule(chain, k + j, outcome); !broken.isEmpty()) {
                    return QStringLiteral("killed after its write %1 of %2 (%3), started again with the keyring %4: %5")
                        .arg(j)
                        .arg(count)
                        .arg(chain.pictures.at(k + j).write, keyring(lockedAtFirst), broken);
                }
            }
        }
        s_crashPointsInStarts += count;
        return {};
    }

    // The first rule a start from the k-th picture broke, or nothing.
    static QString brokenRule(const Chain& chain, int k, const Outcome& outcome)
    {
        if (!outcome.broken.isEmpty())
            return outcome.broken;
        const QString stored = chain.pictures.at(k).preferences.value("qelt_uid").toString();
        if (keptMemoryOnDisk(chain, k, stored) && outcome.signedIn == stored && outcome.held != stored)
            return QStringLiteral("%1's session survived without their memory (%2)").arg(stored, outcome.held);
        if (undecidedSignIn(chain, k) && !outcome.told)
            return QStringLiteral("a sign-in left undecided is not shown to the passenger");
        return {};
    }

    static const Outcome& startFrom(const Picture& picture, const QByteArray& key, bool lockedAtFirst)
    {
        if (const auto known = s_outcomes.find({ key, lockedAtFirst }); known != s_outcomes.end())
            return known->second;
        return s_outcomes.emplace(std::pair(key, lockedAtFirst), start(picture, lockedAtFirst)).first->second;
    }

    // Locked, the start reads nothing and asks the keychain nothing it could prompt for; the keyring unlocked late
    // answers what it was asked, and the next start finds it open.
    static Outcome start(const Picture& picture, bool lockedAtFirst)
    {
        Outcome outcome;
        outcome.broken = brokenOnDisk(picture);
        if (!outcome.broken.isEmpty())
            return outcome;
        TestEnvironment env;
        DurableWrites::restore(picture, AppPaths::preferencesFile(), env.keychain());
        Run run(env);
        {
            DurableWrites writes(AppPaths::preferencesFile(), picture.preferences, env.keychain());
            run.writes = &writes;
            if (lockedAtFirst) {
                run.start(Answering::Holding);
                run.giveUp();
                const QString held = run.held();
                if (!held.isEmpty() && held != run.account().uid())
                    outcome.broken = QStringLiteral("signed out for now, %1's memory is held").arg(held);
                run.unlock();
                run.closeWindow();
            } else {
                run.start(Answering::Later);
            }
            run.writes = nullptr;
            outcome.written = { writes.pictures(), run.history };
        }
        if (!outcome.broken.isEmpty())
            return outcome;
        if (lockedAtFirst)
            run.start(Answering::Later);
        outcome.signedIn = run.account().uid();
        outcome.held = run.held();
        outcome.told = run.earlierNotKeptShown > 0;
        outcome.broken = brokenSecrets(env, outcome.signedIn);
        if (outcome.broken.isEmpty() && !outcome.held.isEmpty() && outcome.held != outcome.signedIn) {
            outcome.broken = QStringLiteral("%1 is offered %2's memory")
                                 .arg(outcome.signedIn.isEmpty() ? "nobody" : outcome.signedIn, outcome.held);
        }
        return outcome;
    }

    // What a start would read as it stands: the memory held whole and whose the preferences say, the memory set aside
    // whole and its owner's, and no token beside another passenger's index that a start would read with it.
    static QString brokenOnDisk(const Picture& picture)
    {
        const QVariantMap& preferences = picture.preferences;
        const QString owner = preferences.value(PassengerData::kOwnerKey).toString();
        const QString held = whose(heldIn(preferences));
        if (held == kPart)
            return QStringLiteral("a part of a memory is held");
        if (!owner.isEmpty() && !held.isEmpty() && held != owner)
            return QStringLiteral("%1 is recorded as the owner of %2's memory").arg(owner, held);
        const QString aside = whose(asideIn(preferences));
        if (!aside.isEmpty() && aside != preferences.value(PassengerData::kAsideOwnerKey).toString())
            return QStringLiteral("%1 is set aside as another's").arg(aside == kPart ? aside : aside + "'s memory");
        const QString stored = preferences.value("qelt_uid").toString();
        const QString idx = picture.keychain.value("idx");
        const bool idxRead
            = !idx.isEmpty() && !preferences.value("keychain_removals_due").toStringList().contains("idx");
        if (!stored.isEmpty() && picture.keychain.value("qelt_token") == tokenOf(stored) && idxRead
            && idx.toInt() != idxOf(stored))
            return QStringLiteral("%1's stored token lies beside another passenger's index").arg(stored);
        return {};
    }

    // Once the keychain has answered, it holds nothing of anybody but the passenger whose session is stored, and that
    // session is whole: its token in the keychain, its index there or, when the keychain holds none, in the
    // preferences.
    static QString brokenSecrets(TestEnvironment& env, const QString& signedIn)
    {
        const QString stored = env.defaults().stringForKey("qelt_uid");
        const QHash<QString, QString> expected { { "qelt_token", tokenOf(stored) },
            { "idx", QString::number(idxOf(stored)) }, { "qelt_password", passwordOf(stored) } };
        for (const QString& account : DurableWrites::accounts()) {
            const std::optional<QString> value = env.keychain().value(service(), account);
            if (value && (stored.isEmpty() || *value != expected.value(account)))
                return QStringLiteral("the keychain keeps %1 = %2 with %3 stored").arg(account, *value, stored);
        }
        const bool idxInThePreferences = env.defaults().integerForKey("qelt_idx") == idxOf(stored);
        if (!stored.isEmpty() && !env.keychain().value(service(), "qelt_token"))
            return QStringLiteral("%1's session is stored without its token").arg(stored);
        if (!stored.isEmpty() && !env.keychain().value(service(), "idx") && !idxInThePreferences)
            return QStringLiteral("%1's session is stored without its index").arg(stored);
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
    static bool keptMemoryOnDisk(const Chain& chain, int k, const QString& stored)
    {
        if (stored.isEmpty())
            return false;
        for (const auto& [given, uid] : chain.history.memoryGiven) {
            const int onDiskFrom = given < 0 ? 0 : given + 1;
            if (uid != stored || onDiskFrom > k)
                continue;
            bool onDisk = true;
            for (int j = onDiskFrom; j <= k && onDisk; ++j)
                onDisk = chain.pictures.at(j).preferences.value("qelt_uid").toString() == stored;
            if (onDisk)
                return true;
        }
        return false;
    }

    // A passenger signed in before the k-th write, neither stored by then nor signed out, nor shown that the
    // keychain did not keep them.
    static bool undecidedSignIn(const Chain& chain, int k)
    {
        const History& history = chain.history;
        const QString stored = chain.pictures.at(k).preferences.value("qelt_uid").toString();
        for (const auto& [at, uid] : history.signedIn) {
            if (at >= k || uid == stored)
                continue;
            const auto later
                = [at = at, k](const Happening& happening) { return happening.at >= at && happening.at < k; };
            const bool signedOut = std::any_of(history.signedOut.cbegin(), history.signedOut.cend(), later);
            const bool told = std::any_of(history.toldNotKept.cbegin(), history.toldNotKept.cend(), later);
            if (!signedOut && !told)
                return true;
        }
        return false;
    }

    static inline int s_sequences = 0;
    static inline int s_crashPoints = 0;
    static inline int s_crashPointsInStarts = 0;
    static inline std::map<std::pair<QByteArray, bool>, Outcome> s_outcomes;
};

QTEST_GUILESS_MAIN(TestCrashPoints)
#include "tst_crashpoints.moc"
