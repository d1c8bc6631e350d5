#include "app/AppDelegate.h"
#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "platform/MemoryKeychain.h"
#include "platform/PropertyList.h"
#include "platform/QueuedKeychain.h"
#include "platform/UserDefaults.h"
#include "ride/HomeViewController.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiView.h"
#include "tests/e2e/JourneyFixture.h"
#include "tests/e2e/LoopGaps.h"
#include "tests/support/GatedKeychain.h"

#include <QScopeGuard>

#include <csignal>

using namespace lantu;

namespace {

// What the passenger does on the window while the start waits for the keychain, each step including the last.
enum class Meanwhile { Nothing, Opened, CodeAsked, SignInSent };

// How the passenger's own sign-in during the wait goes, and how the keyring's prompt is answered.
enum class Path {
    AnotherPassengerPromptCancelled, // another number signed in before the give-up; the prompt then cancelled
    AnotherPassengerUnlockedLate, // the same, the prompt answered with the password after the give-up
    AnotherPassengerAfterTheSession, // a code asked, the stored session given meanwhile, then the sign-in sent
    SamePassengerAfterACancel, // the prompt cancelled at once; the stored passenger signs in again by SMS
    CodeAskedThenClosedUnlockedLate, // a code asked, "取消", the prompt answered after the give-up
    CodeAskedSessionGivenThenClosed, // a code asked, the stored session given meanwhile, then "取消"
};

// A memory of the stored passenger's own that no other passenger has: a home, a workplace and a destination.
const QString kStoredHome = QStringLiteral("什刹海");
const QString kStoredDestination = QStringLiteral("北京南站");

QVariantMap storedPlaces()
{
    const QVariantMap home { { "addr", kStoredHome }, { "desc", QStringLiteral("西城区什刹海") }, { "lat", 39.9405 },
        { "lng", 116.3836 } };
    const QVariantMap work { { "addr", QStringLiteral("中关村") }, { "desc", QStringLiteral("海淀区中关村大街") },
        { "lat", 39.9834 }, { "lng", 116.3160 } };
    return { { "homecfg", QVariantList { home } }, { "workarray", QVariantList { work } } };
}

// The quick-call places and the destination history the app holds now.
QVariantMap heldPlaces()
{
    return UserDefaults::standardUserDefaults()->dictionaryForKey(PinHelper::kQuickLocationKey);
}

bool holdsTheStoredDestination()
{
    const QVariantList destinations = UserDefaults::standardUserDefaults()->arrayForKey(PinHelper::kToKey);
    return std::any_of(destinations.cbegin(), destinations.cend(),
        [](const QVariant& entry) { return entry.toMap().value("addr").toString() == kStoredDestination; });
}

// The preferences file keeps the mark of a sign-in the keychain did not keep, for the next start to tell.
bool signInNotKeptMarked()
{
    const QString file = UserDefaults::standardUserDefaults()->filePath();
    return PropertyList::readDictionaryFile(file).value_or(QVariantMap()).contains("keychain_session_undecided");
}

} // namespace

Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(Path)

// Starts of the app whose keychain does not answer at once: it never answers (a keyring waiting on a prompt
// nobody answers), it answers once the passenger has answered the keyring's prompt, which took the focus from the
// window, early or late and whatever the passenger did on the window meanwhile, or the last run ended before it
// took its sign-in.
class TestKeychainAtStart : public JourneyFixture
{
    Q_OBJECT

private:
    // On the sign-in screen, another number than the stored passenger's: up to the code asked, or the sign-in sent
    // and the new passenger's nickname screen. The service's answers are waited for with the clock standing still.
    void signInWithAnotherNumber(Meanwhile upTo)
    {
        if (upTo < Meanwhile::CodeAsked)
            return;
        const QString remembered = SignInStore::lastMobile();
        STEP(m_user.click(remembered), "the number field, with the number the app remembers");
        m_user.pressKey(Qt::Key_End);
        m_user.pressKey(Qt::Key_Backspace, int(remembered.size()));
        const QString another = QStringLiteral("1369876%1").arg(++m_otherPassengers, 4, 10, QLatin1Char('0'));
        m_user.type(another);
        STEP(m_user.find(another), "another number typed in");
        m_smsCode.clear();
        STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
        STEP(m_user.waitWithoutTime([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
        if (upTo == Meanwhile::SignInSent)
            sendTheSignIn();
    }

    // The code the service sent, typed in, and "登 录": the new passenger's nickname screen.
    void sendTheSignIn()
    {
        STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
        m_user.type(m_smsCode);
        STEP(m_user.click(QStringLiteral("登 录")), "登 录");
        STEP(m_user.waitWithoutTime([this] { return m_user.find(kNicknameTitle) != nullptr; }),
            "the new passenger's nickname screen");
    }

    // The keychain gives up on the stored session while the passenger is on the sign-in: it stays open, and the
    // window says why (that the stored session could not be read, or that the sign-in cannot be kept).
    void throughTheGiveUp(const QString& uid, Meanwhile meanwhile)
    {
        const QString told = meanwhile == Meanwhile::SignInSent ? kSessionNotKeptText : kSessionUnreadText;
        QWidget* toast = m_user.waitFor(told, QueuedKeychain::kAnswerTimeoutMs + 2000);
        STEP(toast && UserAtWindow::isDrawnOnTop(toast), "the give-up is told on the window");
        UserAtWindow::snapshot(shots(), QStringLiteral("give-up-over-the-sign-in"));
        const QString onScreen = meanwhile == Meanwhile::SignInSent ? kNicknameTitle : QStringLiteral("获取验证码");
        STEP(m_user.find(onScreen), "the passenger's screen stays");
        if (meanwhile < Meanwhile::SignInSent)
            STEP(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_uid")) == uid,
                "the stored session stays");
    }

    // The passenger's own sign-in, begun before the stored session came, goes on to the end: signed in as the new
    // passenger, whose session the keychain holds in place of the stored one.
    void theNewPassengerWins(const QString& storedUid, Meanwhile meanwhile)
    {
        m_user.wait(1000);
        if (meanwhile == Meanwhile::CodeAsked) {
            STEP(m_user.find(QStringLiteral("登 录")), "the sign-in stays open");
            sendTheSignIn();
            STOP_AFTER_A_FAILED_STEP();
        }
        STEP(m_user.find(kNicknameTitle), "the nickname screen stays");
        STEP(m_user.click(QStringLiteral("2-16个字符")), "the nickname field");
        m_user.type(QStringLiteral("新乘客"));
        STEP(m_user.click(QStringLiteral("确 定")), "确 定");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "home signed in");
        const CnLoginInfo* account = CnLoginInfo::instance();
        STEP(account->isSignedIn() && account->uid() != storedUid, "as the new passenger");
        MemoryKeychain& keychain = m_service.env().keychain();
        const QString service = QString::fromLatin1(CnLoginInfo::kKeychainService);
        STEP(m_user.waitUntil([&] {
            return keychain.value(service, QStringLiteral("qelt_token")) == account->token()
                && keychain.value(service, QStringLiteral("idx")) == QString::number(account->idxValue());
        }),
            "the keychain holds the new passenger's token and index");
        STEP(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_uid")) == account->uid(),
            "the next start is the new passenger's");
    }

    // How many passengers other than the first one signed in.
    int m_otherPassengers = 0;

    // A passenger whose session the next start finds: the one stored, or, when the last sign-in was not kept, the
    // same number signed in again with the keyring answering.
    void aStoredPassenger()
    {
        if (!CnLoginInfo::storedSessionUid().isEmpty())
            return;
        m_service.env().keychain().setAnswering(MemoryKeychain::Answering::AtOnce);
        closeAndStartAgain();
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "home signed out, nothing stored");
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitWithoutTime([] { return !CnLoginInfo::storedSessionUid().isEmpty(); }), "the session kept");
    }

    // The window closed; the stored passenger's memory holds places and histories of their own; the next start
    // finds the keyring waiting on its prompt.
    void startWaitingForThePrompt()
    {
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        defaults->setObjectForKey(storedPlaces(), PinHelper::kQuickLocationKey);
        defaults->setObjectForKey(
            QVariantList { QVariantMap { { "addr", kStoredDestination }, { "pin", 0 } } }, PinHelper::kToKey);
        // A pick-up history too, as a passenger who has ridden has: a sign-in with none downloads both histories.
        defaults->setObjectForKey(QVariantList { QVariantMap { { "addr", QStringLiteral("什刹海西岸") },
                                      { "lat", 39.9412 }, { "lng", 116.3822 }, { "pin", 0 } } },
            PinHelper::kFromKey);
        STEP(defaults->synchronize(), "the stored passenger's memory");
        m_service.env().keychain().setAnswering(MemoryKeychain::Answering::Holding);
        m_service.env().restart();
        m_service.service().clearReceived();
        launch();
        STEP(m_user.waitFor(QStringLiteral("下一步")), "the home screen");
    }

    // The keyring's prompt answered: with the password (the held call comes), or cancelled (it fails).
    void answerThePrompt(bool unlock)
    {
        MemoryKeychain& keychain = m_service.env().keychain();
        STEP(keychain.heldCount() == 1, "the keychain waits on its prompt");
        keychain.setAnswering(unlock ? MemoryKeychain::Answering::AtOnce : MemoryKeychain::Answering::Refusing);
        keychain.answerHeld();
        keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
    }

    // The nickname screen of a new passenger: a name typed in, "确 定", home signed in.
    void nameTheNewPassenger()
    {
        STEP(m_user.click(QStringLiteral("2-16个字符")), "the nickname field");
        m_user.type(QStringLiteral("新乘客"));
        STEP(m_user.click(QStringLiteral("确 定")), "确 定");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "home signed in");
    }

    // Home shows the signed-in passenger's own places, which the sign-in asked the service for: nothing of the
    // stored passenger's memory is offered, and a quick call home goes to the new passenger's home.
    void onlyTheirOwnMemory(const QString& storedUid)
    {
        const QString uid = CnLoginInfo::instance()->uid();
        STEP(!uid.isEmpty() && uid != storedUid, "another passenger signed in");
        STEP(m_user.waitWithoutTime([this, uid] {
            const QList<ReceivedRequest> asked = m_service.service().receivedCommand(ServiceCommand::DownloadQuickTaxi);
            return std::any_of(asked.cbegin(), asked.cend(),
                [&uid](const ReceivedRequest& request) { return request.params.value("pid").toString() == uid; });
        }),
            "their own places are asked for");
        STEP(m_user.waitUntil([this] { return placesOnTheButtons().contains(0); }), "home's button shows a home");
        STEP(heldPlaces() != storedPlaces() && !holdsTheStoredDestination(), "none of the stored passenger's memory");
        const QString home = heldPlaces().value("homecfg").toList().value(0).toMap().value("addr").toString();
        STEP(!home.isEmpty() && home != kStoredHome, "a home of their own");
        quickCallHome(home);
    }

    // A tap on home's quick-call button: the count-down, and the request published to the place the button shows;
    // then cancelled.
    void quickCallHome(const QString& place)
    {
        STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the pick-up address");
        HomeViewController* home = screen<HomeViewController>();
        STEP(home
                && m_user.waitUntil(
                    [home] { return home->qcView()->isShowIng() && UserAtWindow::isShown(home->qcView()->button(0)); },
                    10000),
            "the quick-call buttons risen");
        STEP(m_user.click(home->qcView()->button(0)), "home's quick-call button");
        STEP(m_user.waitFor(QStringLiteral("等待司机接单"), 10000), "the request published after the count-down");
        const QList<ReceivedRequest> published = m_service.service().receivedCommand(ServiceCommand::PublishOrder);
        STEP(!published.isEmpty() && published.last().params.value(QStringLiteral("to")) == place,
            "published to the passenger's own home");
        STEP(m_user.click(QStringLiteral("取消打车")), "取消打车");
        STEP(m_user.waitFor(QStringLiteral("您确定要取消打车吗？")), "the question");
        STEP(m_user.click(QStringLiteral("取消打车")), "the alert's 取消打车");
        STEP(homeWithoutBar(), "home again");
    }

    // The stored passenger is signed in, and home shows their own memory, put back as it was.
    void theirMemoryBack(const QString& storedUid)
    {
        STEP(m_user.waitUntil([storedUid] { return CnLoginInfo::instance()->uid() == storedUid; }, 15000),
            "signed in as the stored passenger");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "home signed in");
        STEP(m_user.waitUntil([this] { return placesOnTheButtons() == QList<int>({ 0, 1 }); }), "home and work lit");
        STEP(heldPlaces() == storedPlaces() && holdsTheStoredDestination(), "their own memory");
    }

private Q_SLOTS:
    // A keychain that never answers (a keyring waiting on a prompt nobody answers): the window shows and answers
    // at once, home waits signed in for the answer timeout and then shows the passenger signed out, saying why;
    // nothing stored is touched, and the next start with the keychain answering is signed in.
    void aKeychainThatNeverAnswers()
    {
        if (m_keyring)
            QSKIP("this run has the desktop's keyring");
        const QString uid = CnLoginInfo::instance()->uid();
        MemoryKeychain& keychain = m_service.env().keychain();
        const auto entries = [&keychain] {
            QStringList values;
            for (const char* account : { "qelt_token", "idx" })
                values << keychain.value(QString::fromLatin1(CnLoginInfo::kKeychainService), account).value_or("-");
            return values;
        };
        const QStringList stored = entries();
        const auto answering = qScopeGuard([&keychain] {
            keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
            keychain.answerHeld();
        });
        startAgainTimingTheFirstFrame([&keychain] { keychain.setAnswering(MemoryKeychain::Answering::Holding); });
        STOP_AFTER_A_FAILED_STEP();
        LoopGaps gaps;
        STEP(!m_user.find(QStringLiteral("一键登录")) && keychain.heldCount() == 1, "home waits for the keychain");
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        STEP(entries() == stored, "the keychain's entries stay");
        STEP(gaps.longestMs() < 1000, "the window kept turning");
        UserAtWindow::snapshot(shots(), QStringLiteral("keychain-not-answering"));

        startAgainTimingTheFirstFrame([&keychain] { keychain.setAnswering(MemoryKeychain::Answering::AtOnce); });
        STOP_AFTER_A_FAILED_STEP();
        signedInAgain(uid);
    }

    // The keyring's unlock prompt opens with the window and takes the focus, while the keychain holds the stored
    // session's answer; the passenger answers it early, after a while, or after the app gave up waiting, and may
    // come back to the window first and go on to the sign-in meanwhile. Whatever the order, home finds the pick-up
    // address and asks what follows it. A sign-in where the passenger sent nothing closes when the stored session
    // comes, which signs the passenger in (after a late answer too); the give-up leaves it open, and says why on
    // the window. Once the passenger asked for a code, their own sign-in goes on and wins: it ends signed in as the
    // new passenger, whose token and index replace the stored passenger's in the keychain.
    void aPromptTakingTheFocusAtStart_data()
    {
        QTest::addColumn<int>("answeredAfterMs");
        QTest::addColumn<int>("backAfterMs");
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::newRow("answered after 1 s, then the window") << 1000 << -1 << Meanwhile::Nothing;
        QTest::newRow("the window, then answered after 6 s") << 6000 << 4000 << Meanwhile::Nothing;
        QTest::newRow("answered after 6 s over the sign-in") << 6000 << 4000 << Meanwhile::Opened;
        QTest::newRow("answered after the give-up") << 12000 << -1 << Meanwhile::Nothing;
        QTest::newRow("answered after the give-up over the sign-in") << 12000 << 10000 << Meanwhile::Opened;
        QTest::newRow("a sign-in opened before the give-up") << 12000 << 4000 << Meanwhile::Opened;
        QTest::newRow("a code asked before the stored session") << 6000 << 1000 << Meanwhile::CodeAsked;
        QTest::newRow("a sign-in sent before the stored session") << 6000 << 1000 << Meanwhile::SignInSent;
        QTest::newRow("a sign-in sent before a late stored session") << 12000 << 1000 << Meanwhile::SignInSent;
    }

    void aPromptTakingTheFocusAtStart()
    {
        QFETCH(int, answeredAfterMs);
        QFETCH(int, backAfterMs);
        QFETCH(Meanwhile, meanwhile);
        if (m_keyring)
            QSKIP("this run has the desktop's keyring");
        const QString uid = CnLoginInfo::instance()->uid();
        STEP(!uid.isEmpty(), "a passenger signed in");
        MemoryKeychain& keychain = m_service.env().keychain();
        const auto answering = qScopeGuard([&keychain] {
            keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
            keychain.answerHeld();
        });
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        keychain.setAnswering(MemoryKeychain::Answering::Holding);
        m_service.env().restart();
        m_service.service().clearReceived();
        const qint64 started = clock().now();
        launch();
        QWidget* window = m_program->delegate().window();
        STEP(m_user.waitWithoutTime([window] { return window->isActiveWindow(); }), "the window has the focus");
        QWidget prompt;
        prompt.setWindowTitle(QStringLiteral("Unlock Login Keyring"));
        prompt.resize(300, 150);
        prompt.show();
        prompt.activateWindow();
        STEP(m_user.waitWithoutTime([&prompt] { return prompt.isActiveWindow(); }), "the prompt takes the focus");
        const auto backToTheWindow = [&prompt, window] {
            prompt.hide();
            window->activateWindow();
        };
        const auto waitUntilAfterStart = [this, started](int ms) { m_user.wait(int(started + ms - clock().now())); };
        const bool lateAnswer = answeredAfterMs > QueuedKeychain::kAnswerTimeoutMs;
        const bool backAfterTheGiveUp = backAfterMs > QueuedKeychain::kAnswerTimeoutMs;
        if (backAfterMs >= 0) {
            waitUntilAfterStart(backAfterMs - (backAfterTheGiveUp ? 2000 : 0));
            backToTheWindow();
            STEP(m_user.waitWithoutTime([window] { return window->isActiveWindow(); }), "the window has it again");
            if (backAfterTheGiveUp)
                signedOutForNowSessionKept(uid);
            STOP_AFTER_A_FAILED_STEP();
            if (meanwhile != Meanwhile::Nothing) {
                STEP(m_user.click(backAfterTheGiveUp ? QStringLiteral("一键登录") : QStringLiteral("下一步")),
                    "the passenger goes on");
                STEP(m_user.waitFor(QStringLiteral("获取验证码")), "home leads to the sign-in");
            }
            signInWithAnotherNumber(meanwhile);
            STOP_AFTER_A_FAILED_STEP();
            STEP(clock().now() - started < answeredAfterMs, "the passenger went on before the answer");
            if (lateAnswer && !backAfterTheGiveUp)
                throughTheGiveUp(uid, meanwhile);
            STOP_AFTER_A_FAILED_STEP();
        }
        waitUntilAfterStart(answeredAfterMs);
        STEP(keychain.heldCount() == 1, "the keychain still holds its answer");
        keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
        keychain.answerHeld();
        if (backAfterMs < 0) {
            m_user.wait(500);
            backToTheWindow();
        }
        if (meanwhile >= Meanwhile::CodeAsked) {
            theNewPassengerWins(uid, meanwhile);
            STOP_AFTER_A_FAILED_STEP();
        } else {
            STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("获取验证码")); }),
                "no sign-in is left open");
            signedInAgain(uid);
            STOP_AFTER_A_FAILED_STEP();
        }
        STEP(m_user.waitUntil(
                 [] {
                     const QStringList shown = UserAtWindow::shownTexts();
                     return !shown.contains(QStringLiteral("获取中..."))
                         && !shown.contains(QStringLiteral("获取地址中..."));
                 },
                 30000),
            "the pin shows the pick-up address");
        HomeViewController* home = screen<HomeViewController>();
        STEP(home && !home->ctf_from()->text().isEmpty(), "the pick-up field holds it");
        // A remembered name shows at once; the city, and with it these requests, comes with the geocoders'
        // answers, on their way in real time: the clock stands still so that no timeout cuts them short.
        STEP(m_user.waitWithoutTime([this] {
            return !m_service.service().receivedCommand(ServiceCommand::ClientConfig).isEmpty()
                && !m_service.service().receivedCommand(ServiceCommand::GetAdHome).isEmpty();
        }),
            "the requests that follow the address");
        STEP(m_user.waitUntil([home] { return home->qcView()->isShowIng(); }, 10000), "the quick-call buttons rise");
        UserAtWindow::snapshot(shots(), QStringLiteral("prompt-answered"));
    }

    void thePassengersMemoryFollowsWhoIsSignedIn_data()
    {
        QTest::addColumn<Path>("path");
        QTest::newRow("another passenger during the wait, the prompt cancelled")
            << Path::AnotherPassengerPromptCancelled;
        QTest::newRow("another passenger during the wait, the keyring unlocked late")
            << Path::AnotherPassengerUnlockedLate;
        QTest::newRow("another passenger after the stored session came") << Path::AnotherPassengerAfterTheSession;
        QTest::newRow("the same passenger again after the prompt was cancelled") << Path::SamePassengerAfterACancel;
        QTest::newRow("a code asked, then closed, the keyring unlocked late") << Path::CodeAskedThenClosedUnlockedLate;
        QTest::newRow("a code asked, the stored session meanwhile, then closed")
            << Path::CodeAskedSessionGivenThenClosed;
    }

    // The keyring waits on its prompt at start while the stored passenger's memory holds their own places and a
    // destination. Whatever the passenger does meanwhile and however the prompt is answered, home offers only the
    // memory of whoever ends up signed in: another passenger's sign-in starts without the stored passenger's and
    // downloads its own, so that a quick call home goes to their own home; the stored passenger, signed in again
    // or by the stored session once a sign-in begun meanwhile is closed, finds theirs as it was.
    void thePassengersMemoryFollowsWhoIsSignedIn()
    {
        QFETCH(Path, path);
        if (m_keyring)
            QSKIP("this run has the desktop's keyring");
        aStoredPassenger();
        STOP_AFTER_A_FAILED_STEP();
        const QString storedUid = CnLoginInfo::storedSessionUid();
        const auto answering = qScopeGuard([this] {
            m_service.env().keychain().setAnswering(MemoryKeychain::Answering::AtOnce);
            m_service.env().keychain().answerHeld();
        });
        startWaitingForThePrompt();
        STOP_AFTER_A_FAILED_STEP();
        if (path == Path::SamePassengerAfterACancel) {
            answerThePrompt(false);
            signedOutForNowSessionKept(storedUid);
            STOP_AFTER_A_FAILED_STEP();
            signInAgain();
            STOP_AFTER_A_FAILED_STEP();
            theirMemoryBack(storedUid);
            return;
        }
        STEP(m_user.click(QStringLiteral("下一步")), "下一步");
        STEP(m_user.waitFor(QStringLiteral("获取验证码")), "home leads to the sign-in");
        const bool anotherPassenger = path == Path::AnotherPassengerPromptCancelled
            || path == Path::AnotherPassengerUnlockedLate || path == Path::AnotherPassengerAfterTheSession;
        const bool sessionMeanwhile
            = path == Path::AnotherPassengerAfterTheSession || path == Path::CodeAskedSessionGivenThenClosed;
        const bool sendsBeforeTheAnswer
            = path == Path::AnotherPassengerPromptCancelled || path == Path::AnotherPassengerUnlockedLate;
        signInWithAnotherNumber(sendsBeforeTheAnswer ? Meanwhile::SignInSent : Meanwhile::CodeAsked);
        STOP_AFTER_A_FAILED_STEP();
        if (sessionMeanwhile) {
            answerThePrompt(true);
            m_user.wait(1000);
            STEP(m_user.find(QStringLiteral("登 录")) && !CnLoginInfo::instance()->isSignedIn(),
                "the sign-in stays, and signs nobody in");
        } else {
            const QString told = sendsBeforeTheAnswer ? kSessionNotKeptText : kSessionUnreadText;
            STEP(m_user.waitFor(told, QueuedKeychain::kAnswerTimeoutMs + 2000), "the give-up is told");
            answerThePrompt(path != Path::AnotherPassengerPromptCancelled);
        }
        STOP_AFTER_A_FAILED_STEP();
        if (path == Path::AnotherPassengerUnlockedLate)
            STEP(m_user.waitFor(QString::fromUtf8(AppDelegate::kSessionKeptAfterAllText)),
                "the sign-in kept after all is told");
        if (anotherPassenger) {
            if (path == Path::AnotherPassengerAfterTheSession)
                sendTheSignIn();
            STOP_AFTER_A_FAILED_STEP();
            nameTheNewPassenger();
            STOP_AFTER_A_FAILED_STEP();
            onlyTheirOwnMemory(storedUid);
            return;
        }
        STEP(m_user.click(QStringLiteral("取消")), "取消");
        theirMemoryBack(storedUid);
    }

    void aSessionCheckAnsweredLate_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("anotherPassenger");
        QTest::newRow("accepted, after a sign-out") << true << false;
        QTest::newRow("accepted, after another passenger's sign-in") << true << true;
        QTest::newRow("rejected, after a sign-out") << false << false;
        QTest::newRow("rejected, after another passenger's sign-in") << false << true;
    }

    // The start checks the stored session with the service, whose answer is slow to come (the request may take its
    // whole 30 seconds). Meanwhile the passenger signs out, and perhaps another passenger signs in. The answer, good or
    // a rejection, then changes nothing: nobody is signed in again or out, nothing is said of a session taken over,
    // and the next start finds the session of whoever was signed in last.
    void aSessionCheckAnsweredLate()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, anotherPassenger);
        if (m_keyring)
            QSKIP("this run has the desktop's keyring");
        aStoredPassenger();
        STOP_AFTER_A_FAILED_STEP();
        const QString storedUid = CnLoginInfo::storedSessionUid();
        const QVariantMap checked { { "pid", storedUid }, { "token", QStringLiteral("token-checked") },
            { "passengerinfo", QVariantMap { { "name", QStringLiteral("乘客") }, { "mob", QStringLiteral("139") } } } };
        ScriptedReply late = accepted ? ScriptedReply::code(ServiceCommand::VerifyToken, 0, QString(), checked)
                                      : ScriptedReply::code(ServiceCommand::VerifyToken, 2001);
        late.hold = true;
        m_service.service().setReply(ServiceCommand::VerifyToken, late);
        const auto answered = qScopeGuard([this] {
            m_service.service().clearReply(ServiceCommand::VerifyToken);
            m_service.service().releaseHeld();
        });
        closeAndStartAgain();
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "home signed in with the stored session");
        STEP(m_user.waitWithoutTime([this] { return m_service.service().heldCount() == 1; }),
            "the session check on its way");
        signOut();
        STOP_AFTER_A_FAILED_STEP();
        QString signedIn;
        if (anotherPassenger) {
            STEP(m_user.click(QStringLiteral("一键登录")), "一键登录");
            STEP(m_user.waitFor(QStringLiteral("获取验证码")), "the sign-in screen");
            signInWithAnotherNumber(Meanwhile::SignInSent);
            STOP_AFTER_A_FAILED_STEP();
            nameTheNewPassenger();
            STOP_AFTER_A_FAILED_STEP();
            signedIn = CnLoginInfo::instance()->uid();
            STEP(!signedIn.isEmpty() && signedIn != storedUid, "another passenger signed in");
        }
        m_service.service().clearReply(ServiceCommand::VerifyToken);
        m_service.service().releaseHeld();
        m_user.wait(2000);
        STEP(CnLoginInfo::instance()->uid() == signedIn, "the late answer signs nobody in or out");
        STEP(
            !m_user.find(QStringLiteral("您的账号已在其他地方登录，您将下线")), "nothing said of a session taken over");
        STEP(
            m_user.waitFor(anotherPassenger ? QStringLiteral("下一步") : QStringLiteral("一键登录")), "home as it was");
        STEP(CnLoginInfo::storedSessionUid() == signedIn, "the next start is of whoever signed in last");
        closeAndStartAgain();
        STEP(m_user.waitUntil([] { return CnLoginInfo::instance()->isLoaded(); }), "the next start");
        STEP(CnLoginInfo::instance()->uid() == signedIn, "the next start signs in whoever signed in last");
    }

    // The last run ended (closed, or killed) while the keychain had still to take its sign-in: the preferences
    // keep the mark of that sign-in and no user id. The next start is signed out and says so on its window, over
    // its first screen. The mark stays until that toast has been on the window: a start closed before tells again at
    // the next, and one that showed it leaves nothing to tell. It leaves the passenger signed out.
    void aSignInTheLastRunDidNotKeepIsToldOnTheWindow()
    {
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        defaults->setObjectForKey(QStringLiteral("1999999"), QStringLiteral("keychain_session_undecided"));
        defaults->removeObjectForKey(QStringLiteral("qelt_uid"));
        STEP(defaults->synchronize(), "the preferences as the last run left them");
        m_service.env().restart();
        launch();
        STEP(signInNotKeptMarked(), "the start's notice on its way to the window");
        closeAndStartAgain();
        const QString text = QString::fromUtf8(AppDelegate::kEarlierSessionNotKeptText);
        QWidget* toast = m_user.waitFor(text);
        STEP(toast && UserAtWindow::isDrawnOnTop(toast), "the passenger is told on the window");
        STEP(signInNotKeptMarked(), "still marked while the toast fades in");
        STEP(m_user.waitUntil([] { return !signInNotKeptMarked(); }),
            "no longer marked once the toast was on the window");
        STEP(m_user.find(QStringLiteral("一键登录")), "home signed out");
        UserAtWindow::snapshot(shots(), QStringLiteral("earlier-sign-in-not-kept"));
        closeAndStartAgain();
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "the next start, home signed out");
        m_user.wait(CnToastView::kFadeInMs + CnToastView::kShownMs);
        STEP(!m_user.find(text), "the next start tells nothing of it");
    }

    // The desktop asks the app to end with a signal (a logout's SIGTERM) just after a sign-in, while the keychain
    // has still to answer the write of its token: the run ends through the window's close, and its exit waits for
    // the keychain's writes, as it does after a close, so the next start is signed in as that passenger. The keychain
    // answers from a thread of its own, as the desktop's keyring does, and only once the event loop has ended: only
    // the exit's wait can take its answers.
    void aSignInJustMadeIsKeptWhenTheDesktopEndsTheApp()
    {
        beginSignedOut();
        STOP_AFTER_A_FAILED_STEP();
        const std::shared_ptr<KeychainBackend> store = m_service.env().keychainStore();
        const auto gated = std::make_shared<GatedKeychain>(store);
        m_service.env().setKeychainStore(gated);
        const auto storeBack = qScopeGuard([this, store] { m_service.env().setKeychainStore(store); });
        closeAndStartAgain();
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "home signed out");
        const QueuedKeychain& queue = m_service.env().keychainQueue();
        STEP(m_user.waitWithoutTime([&queue] { return queue.pendingCount() == 0; }), "the start's keychain calls");
        gated->shut();
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        const QString uid = CnLoginInfo::instance()->uid();
        STEP(gated->waitingCount() == 1 && queue.isAnswering() && CnLoginInfo::storedSessionUid().isEmpty(),
            "the keychain has still to answer the token's write");
        const QMetaObject::Connection ended
            = connect(qApp, &QCoreApplication::aboutToQuit, this, [&gated] { gated->open(); });
        const auto disconnectAfter = qScopeGuard([&ended] { disconnect(ended); });
        endBySignalAndStartAgain(SIGTERM);
        STOP_AFTER_A_FAILED_STEP();
        signedInAgain(uid);
    }
};

QTEST_MAIN(TestKeychainAtStart)
#include "tst_keychainatstart.moc"
