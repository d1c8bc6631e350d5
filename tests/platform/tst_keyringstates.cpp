#include "platform/ManualScheduler.h"
#include "platform/QtKeychainStore.h"
#include "platform/QueuedKeychain.h"
#include "platform/Scheduler.h"
#include "tests/support/EventWait.h"
#include "tests/support/KeychainCall.h"
#include "tests/support/KeyringDaemon.h"
#include "tests/support/StandInPrompter.h"

#include <QTest>

using namespace lantu;

namespace {

using Outcome = Keychain::Outcome;
using State = KeyringDaemon::State;
const QString kService = QStringLiteral("LantuKeyringStates");

std::unique_ptr<QueuedKeychain> secretService()
{
    return std::make_unique<QueuedKeychain>(std::make_shared<QtKeychainStore>());
}

Outcome outcomeOf(const std::optional<Keychain::Answer>& answer)
{
    return answer ? answer->outcome : Outcome::Unavailable;
}

} // namespace

Q_DECLARE_METATYPE(lantu::Keychain::Outcome)

// The keychain against the desktop's keyring (gnome-keyring) in each state users meet: unlocked, locked with its
// unlock prompt left open, locked with a prompt that cannot be shown, and absent. Runs in a session bus of its
// own, where the test starts the keyring and stands in for its prompter.
class TestKeyringStates : public QObject
{
    Q_OBJECT

private:
    StandInPrompter m_prompter;
    KeyringDaemon m_leftOpen { QString::fromLatin1(StandInPrompter::kBusName) };
    KeyringDaemon m_noPrompt { QStringLiteral("org.lantu.test.NoPrompter") };
    ManualScheduler m_clock;

    // The entries a start of the app would find, read with the keyring unlocked.
    QStringList entries(KeyringDaemon& daemon)
    {
        if (!daemon.start(State::Unlocked))
            return { "the keyring did not start" };
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        QStringList found;
        for (const char* account : { "token", "idx" }) {
            const std::optional<Keychain::Answer> answer = KeychainCall::read(*keychain, kService, account);
            found << (outcomeOf(answer) == Outcome::Done ? answer->value : QString("(not read)"));
        }
        return found;
    }

    bool storeEntries(KeyringDaemon& daemon)
    {
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        return daemon.start(State::Unlocked)
            && outcomeOf(KeychainCall::write(*keychain, kService, "token", "t")) == Outcome::Done
            && outcomeOf(KeychainCall::write(*keychain, kService, "idx", "7")) == Outcome::Done;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_prompter.registerOnBus()); }
    void init() { Scheduler::setInstance(&m_clock); }
    void cleanup()
    {
        Scheduler::setInstance(nullptr);
        m_leftOpen.stop();
        m_noPrompt.stop();
    }

    // The prompt stays open: the first call that needs the keyring unlocked waits on it until the answer timeout,
    // then it and every later call are unavailable, with no second prompt. Nothing kept is read as missing or
    // changed; an entry the keyring does not hold is still missing.
    void lockedWithItsPromptLeftOpen()
    {
        QVERIFY(storeEntries(m_leftOpen));
        QVERIFY(m_leftOpen.start(State::Locked));
        {
            const std::unique_ptr<QueuedKeychain> keychain = secretService();
            QCOMPARE(outcomeOf(KeychainCall::read(*keychain, kService, "nothing")), Outcome::Missing);
            QObject context;
            std::optional<Keychain::Answer> token;
            keychain->read(kService, "token", &context, [&token](const Keychain::Answer& answer) { token = answer; });
            QVERIFY(waitUntil([this] { return m_prompter.promptCount() == 1; }));
            QTest::qWait(300);
            QVERIFY(!token);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
            m_clock.advance(QueuedKeychain::kAnswerTimeoutMs);
            QCOMPARE(outcomeOf(token), Outcome::Unavailable);
            QCOMPARE(outcomeOf(KeychainCall::remove(*keychain, kService, "token")), Outcome::Unavailable);
            QCOMPARE(outcomeOf(KeychainCall::write(*keychain, kService, "idx", "8")), Outcome::Unavailable);
            QCOMPARE(outcomeOf(KeychainCall::read(*keychain, kService, "idx")), Outcome::Unavailable);
            QTest::qWait(300);
            QCOMPARE(m_prompter.promptCount(), 1);
        }
        // The dialog closed, the job that waited on it ends; a call after it is answered once it has.
        m_prompter.leaveBus();
        QCOMPARE(outcomeOf(KeychainCall::read(*secretService(), kService, "nothing", 20000)), Outcome::Missing);
        QCOMPARE(entries(m_leftOpen), QStringList({ "t", "7" }));
        QVERIFY(m_prompter.registerOnBus());
    }

    // The user answers the prompt after the answer timeout: the call that waited on it is done after all, and the
    // keychain, told that the store answers again, asks it again; the prompt was the only one.
    void lockedAndUnlockedLate()
    {
        QVERIFY(storeEntries(m_leftOpen));
        QVERIFY(m_leftOpen.start(State::Locked));
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        QObject context;
        bool answeringAgain = false;
        keychain->whenAnsweringAgain(&context, [&answeringAgain] { answeringAgain = true; });
        std::optional<Keychain::Answer> written;
        const int prompts = m_prompter.promptCount();
        keychain->write(
            kService, "token", "late", &context, [&written](const Keychain::Answer& answer) { written = answer; });
        QVERIFY(waitUntil([this, prompts] { return m_prompter.promptCount() == prompts + 1; }));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        m_clock.advance(QueuedKeychain::kAnswerTimeoutMs);
        QCOMPARE(outcomeOf(written), Outcome::Unavailable);
        QCOMPARE(outcomeOf(KeychainCall::read(*keychain, kService, "idx")), Outcome::Unavailable);

        m_prompter.answerWith(QString::fromLatin1(KeyringDaemon::kPassword));
        QVERIFY(waitUntil([&answeringAgain] { return answeringAgain; }, 20000));
        const std::optional<Keychain::Answer> token = KeychainCall::read(*keychain, kService, "token");
        QCOMPARE(outcomeOf(token), Outcome::Done);
        QCOMPARE(token->value, QString("late"));
        QCOMPARE(m_prompter.promptCount(), prompts + 1);
    }

    // No prompt can be shown (no display): the keyring refuses at once. QtKeychain reads such an entry as missing
    // and reports its removal done; the queue says unavailable, and the entry stays.
    void lockedWithoutAPrompt_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("read") << "read";
        QTest::newRow("remove") << "remove";
        QTest::newRow("write") << "write";
    }

    void lockedWithoutAPrompt()
    {
        QFETCH(QString, call);
        QVERIFY(storeEntries(m_noPrompt));
        QVERIFY(m_noPrompt.start(State::Locked));
        {
            const std::unique_ptr<QueuedKeychain> keychain = secretService();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
            std::optional<Keychain::Answer> answer;
            if (call == "read")
                answer = KeychainCall::read(*keychain, kService, "token", 20000);
            else if (call == "remove")
                answer = KeychainCall::remove(*keychain, kService, "token", 20000);
            else
                answer = KeychainCall::write(*keychain, kService, "token", "u", 20000);
            QVERIFY(answer);
            QCOMPARE(answer->outcome, Outcome::Unavailable);
        }
        QCOMPARE(entries(m_noPrompt), QStringList({ "t", "7" }));
    }

    void aRemovalWithoutPrompt_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("entriesAfter");
        QTest::newRow("unlocked") << false << Outcome::Done << QStringList({ "(not read)", "7" });
        QTest::newRow("locked") << true << Outcome::Unavailable << QStringList({ "t", "7" });
    }

    // A removal that may not prompt takes the entry from an unlocked keyring; a locked one raises no prompt, keeps
    // the entry, and is asked as usual afterwards.
    void aRemovalWithoutPrompt()
    {
        QFETCH(bool, locked);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, entriesAfter);
        QVERIFY(storeEntries(m_leftOpen));
        QVERIFY(m_leftOpen.start(locked ? State::Locked : State::Unlocked));
        const int prompts = m_prompter.promptCount();
        {
            const std::unique_ptr<QueuedKeychain> keychain = secretService();
            QCOMPARE(outcomeOf(KeychainCall::removeWithoutPrompt(*keychain, kService, "token", 20000)), outcome);
            QVERIFY(keychain->isAnswering());
            QTest::qWait(300);
            QCOMPARE(m_prompter.promptCount(), prompts);
        }
        QCOMPARE(entries(m_leftOpen), entriesAfter);
    }

    // No Secret Service at all: every call is unavailable, at once.
    void absent()
    {
        m_noPrompt.stop();
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain read failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
        QCOMPARE(outcomeOf(KeychainCall::read(*keychain, kService, "token")), Outcome::Unavailable);
        QCOMPARE(outcomeOf(KeychainCall::write(*keychain, kService, "token", "t")), Outcome::Unavailable);
        QCOMPARE(outcomeOf(KeychainCall::remove(*keychain, kService, "token")), Outcome::Unavailable);
    }
};

QTEST_GUILESS_MAIN(TestKeyringStates)
#include "tst_keyringstates.moc"
