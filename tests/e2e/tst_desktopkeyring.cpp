#include "foundation/CnLoginInfo.h"
#include "platform/QtKeychainStore.h"
#include "platform/QueuedKeychain.h"
#include "tests/e2e/JourneyFixture.h"
#include "tests/e2e/LoopGaps.h"
#include "tests/support/KeychainCall.h"

using namespace lantu;

// The desktop's own keyring in the states a passenger meets (missing, locked with its prompt open, answered late,
// unlocked again), in a session bus of the test's own where the test starts and stops it (LANTU_TEST_OWN_KEYRING).
class TestDesktopKeyring : public JourneyFixture
{
    Q_OBJECT

private:
    // The desktop's keyring brought into a state between two starts of the app: stopped, or started anew.
    std::function<void()> keyringTo(std::optional<KeyringDaemon::State> state)
    {
        return [this, state] {
            if (!state)
                m_keyring->stop();
            else if (!m_keyring->start(*state))
                fail("the keyring starts");
        };
    }

    // What the desktop's keyring holds for the app under an account, read as the next start would.
    static std::optional<Keychain::Answer> keyringEntry(const char* account)
    {
        QueuedKeychain probe(std::make_shared<QtKeychainStore>());
        return KeychainCall::read(probe, QString::fromLatin1(CnLoginInfo::kKeychainService), account, 20000);
    }

    // The keyring's prompt closed (as by the user); the Secret Service library's call that waited on it has ended
    // once a later call is answered.
    bool promptClosed()
    {
        m_prompter->leaveBus();
        QueuedKeychain probe(std::make_shared<QtKeychainStore>());
        const bool ended
            = KeychainCall::read(probe, QStringLiteral("LantuProbe"), QStringLiteral("probe"), 20000).has_value();
        return m_prompter->registerOnBus() && ended;
    }

private Q_SLOTS:
    // The desktop's own keyring in the states a passenger meets, over a session stored while it was unlocked:
    // missing, then locked with its unlock prompt left open. Neither holds up the first frame or the window, both
    // start signed out saying why and keep the session; unlocked again, the next start is signed in. A sign-in made
    // while the keyring waits on its prompt cannot be kept: the passenger is told, and the next start is signed out.
    void theKeyringMissingOrLocked()
    {
        if (!m_keyring)
            QSKIP("the desktop's keyring runs only in a session bus of the test's own, as ctest runs this test");
        const QString uid = CnLoginInfo::instance()->uid();
        STEP(!uid.isEmpty(), "a passenger signed in");
        const auto keyring = [this](std::optional<KeyringDaemon::State> state) { return keyringTo(state); };
        startAgainTimingTheFirstFrame(keyring(std::nullopt));
        STOP_AFTER_A_FAILED_STEP();
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();

        const int prompts = m_prompter->promptCount();
        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitWithoutTime([this, prompts] { return m_prompter->promptCount() == prompts + 1; }),
            "the keyring asks for its password");
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        UserAtWindow::snapshot(shots(), QStringLiteral("keyring-locked"));
        STEP(m_prompter->promptCount() == prompts + 1, "one prompt only");
        STEP(promptClosed(), "the prompt closes");

        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        signedInAgain(uid);
        STOP_AFTER_A_FAILED_STEP();

        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        LoopGaps gaps;
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        qInfo() << "longest gap of the event loop through the sign-in:" << gaps.longestMs() << "ms";
        STEP(gaps.longestMs() < 1000, "the window kept turning through the sign-in");
        STEP(m_user.waitFor(kSessionNotKeptText), "the passenger is told the sign-in is not kept");
        STEP(promptClosed(), "the prompt closes");

        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        m_user.wait(2000);
        STEP(m_user.find(QStringLiteral("一键登录")) && !m_user.find(kSessionUnreadText), "signed out, as told");
    }

    // The desktop's keyring keeps no token of a passenger who left. A sign-in's token waits on the locked keyring's
    // prompt and is given up; the passenger signs out, and the removals cannot be made; the prompt is answered
    // later: the token lands, and goes. Then a stored session that could not be read (its prompt closed) is replaced
    // by a sign-in the keyring cannot keep: the next start, signed out with the keyring unlocked meanwhile, removes
    // the earlier passenger's secrets without a prompt, and the next sign-in leaves only its own token.
    void noTokenOfAPassengerWhoLeft()
    {
        if (!m_keyring)
            QSKIP("the desktop's keyring runs only in a session bus of the test's own, as ctest runs this test");
        beginSignedOut();
        STOP_AFTER_A_FAILED_STEP();
        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.find(QStringLiteral("一键登录")), "a start signed out");
        const int prompts = m_prompter->promptCount();
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitWithoutTime([this, prompts] { return m_prompter->promptCount() == prompts + 1; }),
            "the keyring asks for its password");
        STEP(m_user.waitFor(kSessionNotKeptText, QueuedKeychain::kAnswerTimeoutMs + 2000), "the sign-in is not kept");
        signOut();
        STOP_AFTER_A_FAILED_STEP();
        QueuedKeychain& queue = m_service.env().keychainQueue();
        STEP(!queue.isAnswering(), "the removals wait");
        m_prompter->answerWith(QString::fromLatin1(KeyringDaemon::kPassword));
        STEP(m_user.waitWithoutTime([&queue] { return queue.isAnswering() && queue.pendingCount() == 0; }, 20000),
            "the keyring answers, the sign-in's token lands and the removals are made");
        STEP(keyringEntry("qelt_token")->outcome == Keychain::Outcome::Missing, "no token of the passenger who left");
        STEP(keyringEntry("idx")->outcome == Keychain::Outcome::Missing, "nor the account index");

        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        const QString uid = CnLoginInfo::instance()->uid();
        const QString leavingToken = CnLoginInfo::instance()->token();
        STEP(m_user.waitWithoutTime([&leavingToken] {
            const std::optional<Keychain::Answer> token = keyringEntry("qelt_token");
            return token && token->value == leavingToken;
        }),
            "the session is stored");
        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        STEP(promptClosed(), "the prompt closes");
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitFor(kSessionNotKeptText), "the sign-in is not kept");

        const int promptsBefore = m_prompter->promptCount();
        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        m_user.wait(2000);
        STEP(m_user.find(QStringLiteral("一键登录")), "the next start is signed out");
        STEP(m_user.waitWithoutTime([] {
            const std::optional<Keychain::Answer> token = keyringEntry("qelt_token");
            const std::optional<Keychain::Answer> idx = keyringEntry("idx");
            return token && token->outcome == Keychain::Outcome::Missing && idx
                && idx->outcome == Keychain::Outcome::Missing;
        }),
            "the unlocked keyring keeps no secret of the passenger who left");
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        const QString newToken = CnLoginInfo::instance()->token();
        STEP(newToken != leavingToken, "a new session");
        STEP(m_user.waitWithoutTime([&newToken] {
            const std::optional<Keychain::Answer> token = keyringEntry("qelt_token");
            return token && token->value == newToken;
        }),
            "the keyring holds the new session's token only");
        STEP(keyringEntry("qelt_password")->outcome == Keychain::Outcome::Missing, "and no password of the one before");
        STEP(m_prompter->promptCount() == promptsBefore, "no prompt meanwhile");
    }
};

QTEST_MAIN(TestDesktopKeyring)
#include "tst_desktopkeyring.moc"
