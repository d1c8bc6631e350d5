/*
 * Helpers for the account-state tests: they sign a CnLoginInfo in, list what of a session remains
 * in memory or in storage, restart the environment with a chosen keychain behaviour, and watch
 * what the account state posts and asks of the keychain. Told counts notices from the default
 * NotificationCenter from the moment it is built. CallSpy and RecordingKeychain sit in front of a
 * store or queue and note each call before forwarding it, so a test can check both what happened
 * and in what order.
 */
#include "tests/foundation/AccountTestSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/QueuedKeychain.h"

#include <QTest>

#include <QFile>

namespace lantu::AccountTest {

void signIn(CnLoginInfo& info, const QString& uid, const QString& password)
{
    info.setMobile("13800000000");
    info.setPersonInfo(QVariantMap { { "name", "Li" }, { "countrycode", "86" } });
    info.setTitle("VIP");
    info.setCredit(qint64(30));
    info.setTaxiCount(qint64(4));
    // A failing QVERIFY returns only from this helper, so the calling test goes on unless it
    // checks QTest::currentTestFailed().
    QVERIFY(info.signInSucceeded({ uid, "tok+&#" + uid, 12, password }));
}

QStringList sessionLeftovers(CnLoginInfo& info)
{
    // Each check adds one label, so an empty list means nothing is left; the title is tested with
    // isNull, so a title set to an empty string still counts.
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

bool keepsStoredSession(const CnLoginInfo& info)
{
    return SessionLife::keepsStoredSession(info.sessionState());
}

QStringList storedSession(TestEnvironment& env)
{
    QStringList stored;
    // Preferences come first and keychain entries second, in a fixed order, so two lists compare
    // entry by entry; an absent keychain entry reads "(none)", which is not the same as a stored
    // empty value.
    for (const char* key : { "qelt_uid", "qelt_idx", "qelt_mobile" })
        stored << QString("%1=%2").arg(key, env.defaults().objectForKey(key).toString());
    for (const char* account : { "qelt_token", "idx", "qelt_password" })
        stored << QString("%1=%2").arg(account, env.keychain().value(kService, account).value_or("(none)"));
    return stored;
}

void restartWith(TestEnvironment& env, Answering answering)
{
    // The mode is set before the restart, so the load that follows already meets it; with Holding,
    // advancing by the answer timeout makes an unfinished load give up.
    env.keychain().setAnswering(answering);
    env.restart();
    env.loginInfo().load();
    if (answering == Answering::Holding && !env.loginInfo().isLoaded())
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
}

QByteArray preferencesText(TestEnvironment& env)
{
    // Synchronizing first writes out pending values, so the text is what a new start would read;
    // an unreadable file gives an empty array, just as an empty file does.
    env.defaults().synchronize();
    QFile file(env.defaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Told::Told()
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

QStringList Told::inShort() const
{
    QStringList said;
    // Each counter adds its label once, however many posts it saw; earlierNotKept and passengers
    // are left out, and the sign-ins follow in the order they were told.
    if (unread)
        said << "unread";
    if (notKept)
        said << "not kept";
    if (keptAfterAll)
        said << "kept after all";
    for (const QString& how : read)
        said << "signed in " + how;
    return said;
}

CallSpy::CallSpy(KeychainBackend& store, std::function<void(const Request&)> seen)
    : m_store(store)
    , m_seen(std::move(seen))
{
}

void CallSpy::run(const Request& request, Answerer answer)
{
    // The test hears of the request before the store runs it and answers.
    m_seen(request);
    m_store.run(request, std::move(answer));
}

RecordingKeychain::RecordingKeychain(Keychain& queue)
    : m_queue(queue)
{
}

void RecordingKeychain::read(const QString& service, const QString& account, QObject* context, Reply reply)
{
    // Only the account is written down, not the service or value; whenAnsweringAgain passes
    // through unrecorded, and finishPending is noted without its bound.
    calls << "read " + account;
    m_queue.read(service, account, context, std::move(reply));
}

void RecordingKeychain::write(
    const QString& service, const QString& account, const QString& value, QObject* context, Reply reply)
{
    calls << "write " + account;
    m_queue.write(service, account, value, context, std::move(reply));
}

void RecordingKeychain::remove(const QString& service, const QString& account, QObject* context, Reply reply)
{
    calls << "remove " + account;
    m_queue.remove(service, account, context, std::move(reply));
}

void RecordingKeychain::removeWithoutPrompt(
    const QString& service, const QString& account, QObject* context, Reply reply)
{
    calls << "remove quietly " + account;
    m_queue.removeWithoutPrompt(service, account, context, std::move(reply));
}

void RecordingKeychain::whenAnsweringAgain(QObject* context, std::function<void()> then)
{
    m_queue.whenAnsweringAgain(context, std::move(then));
}

void RecordingKeychain::finishPending(std::chrono::milliseconds bound)
{
    calls << "finish";
    m_queue.finishPending(bound);
}

} // namespace lantu::AccountTest
