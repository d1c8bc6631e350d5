// The account state's secrets in the keychain, as read: the stored session at start (and again when a keyring
// unlocked late answers), and the items of older versions taken over.

#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <memory>

namespace lantu {

namespace {

using Keys = CnLoginInfoKeys;

bool anyAnswered(const QHash<QString, Keychain::Answer>& answers, Keychain::Outcome outcome)
{
    return std::any_of(answers.cbegin(), answers.cend(),
        [outcome](const Keychain::Answer& answer) { return answer.outcome == outcome; });
}

QString keychainSecret(const Keychain::Answer& answer)
{
    return answer.outcome == Keychain::Outcome::Done ? answer.value : QString();
}

} // namespace

// The values the preferences keep beside the session. A signed-out installation keeps nothing secret, and its start
// asks the keychain nothing that could raise a prompt: secrets an older build left in the preferences go at once.
void CnLoginInfo::loadSaved()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    m_mobile = defaults->stringForKey(Keys::kMobileKey);
    m_idx = defaults->objectForKey(Keys::kIdxKey);
    m_deviceToken = defaults->stringForKey(Keys::kDeviceTokenKey);
    m_storedUid = defaults->stringForKey(Keys::kUidKey);
    if (m_storedUid.isEmpty())
        dropLeftoverSecrets();
}

// The stored session's secrets, or the items of older versions when no user id was stored.
void CnLoginInfo::readStoredSession()
{
    if (m_storedUid.isEmpty()) {
        migrateFromKeychain();
        return;
    }
    m_keychainMayHoldSecrets = true;
    readSecrets(Keys::sessionSecrets(), [this](const Answers& answers) { storedSessionAnswered(answers); });
}

// The keychain's item "idx" wins over the preferences' value, unless it is due for removal: then it is what an
// earlier passenger left, as the write of this session's index was not taken. A token an older build left in the
// preferences stands in for one the keychain cannot give. What the answer leads to is the life's to decide; an
// answer that comes once the run has moved on (a sign-in of this run replaced the stored session) changes nothing.
void CnLoginInfo::storedSessionAnswered(const Answers& answers)
{
    if (anySecretUnavailable(answers)) {
        handle(Event::StoredSessionUnavailable);
        return;
    }
    GivenSession session;
    session.uid = m_storedUid;
    session.answers = answers;
    session.token = secretOrLeftover(Keys::kTokenKey, answers.value(Keys::kTokenKey));
    session.password = removalDue(Keys::kPasswordKey)
        ? QString()
        : secretOrLeftover(Keys::kPasswordKey, answers.value(Keys::kPasswordKey));
    const Keychain::Answer idx = answers.value(Keys::kIdxAccount);
    const bool idxKept
        = idx.outcome == Keychain::Outcome::Done && !idx.value.isEmpty() && !removalDue(Keys::kIdxAccount);
    session.idx
        = idxKept ? QVariant(idx.value.toInt()) : UserDefaults::standardUserDefaults()->objectForKey(Keys::kIdxKey);
    handleGivenSession(session, Event::StoredSessionGiven, Event::NoStoredSession);
}

// A session is a user id with its token. Half of one (a user id whose token the keychain does not hold, or one
// that is refused) is no session: a user id without its token looks signed in and the service refuses it as signed
// in elsewhere.
void CnLoginInfo::handleGivenSession(const GivenSession& session, Event given, Event none)
{
    if (isAcceptableUid(session.uid) && !session.token.isEmpty()) {
        handle(given, session);
        return;
    }
    if (!session.uid.isEmpty() || !session.token.isEmpty())
        qCWarning(lcAccount) << "the saved session is incomplete: it is no session";
    handle(none, session);
}

// A secret the keychain could not give leaves the stored session unread, whichever it is: read as missing, the
// account index would fall back to the preferences' and the password would be empty, which the next save would
// store over the keychain's own. A token an older build left in the preferences is a session kept there whole,
// with its index and password beside it, and stands in for the keychain's.
bool CnLoginInfo::anySecretUnavailable(const Answers& answers) const
{
    const bool leftoverSession = !UserDefaults::standardUserDefaults()->stringForKey(Keys::kTokenKey).isEmpty();
    return !leftoverSession && anyAnswered(answers, Keychain::Outcome::Unavailable);
}

// The keyring was unlocked after this run had stopped asking it.
void CnLoginInfo::keychainAnswersAgain()
{
    qCInfo(lcAccount) << "the keychain answers again";
    handle(Event::KeychainAnswersAgain);
}

void CnLoginInfo::watchKeychain()
{
    if (m_watchingKeychain)
        return;
    m_watchingKeychain = true;
    Keychain::instance()->whenAnsweringAgain(&m_keychainContext, [this] { keychainAnswersAgain(); });
}

// The items of older versions are read once and deleted. When the keychain cannot be read they stay, and so does
// the missing "first_load", so the next start tries again; a session stored before then replaces them.
void CnLoginInfo::migrateFromKeychain()
{
    readSecrets(
        Keys::olderItems() << Keys::kIdxAccount, [this](const Answers& answers) { olderItemsAnswered(answers); });
}

// Without a session among the items, what else they hold (the number, the device token) is taken over at once. That
// the keychain holds some of them is so whatever becomes of the answer, and makes a sign-out remove them.
void CnLoginInfo::olderItemsAnswered(const Answers& answers)
{
    if (anyAnswered(answers, Keychain::Outcome::Unavailable)) {
        handle(Event::OlderItemsUnavailable);
        return;
    }
    const auto item = [&answers](const QString& account) { return answers.value(account).value; };
    GivenSession session;
    session.older = true;
    session.uid = item(Keys::kLegacyUid);
    session.token = item(Keys::kLegacyToken);
    session.idx = item(Keys::kIdxAccount).toInt();
    session.password = item(Keys::kLegacyPassword);
    session.mobile = item(Keys::kLegacyMobile);
    session.deviceToken = item(Keys::kLegacyDeviceToken);
    if (anyAnswered(answers, Keychain::Outcome::Done))
        m_keychainMayHoldSecrets = true;
    handleGivenSession(session, Event::OlderSessionGiven, Event::NoOlderSession);
}

// Answers come in the order of the calls, so the last one's answer comes when every one has.
void CnLoginInfo::readSecrets(const QStringList& accounts, std::function<void(const Answers&)> then)
{
    const auto answers = std::make_shared<Answers>();
    for (const QString& account : accounts) {
        const bool last = &account == &accounts.constLast();
        Keychain::instance()->read(Keys::service(), account, &m_keychainContext,
            [answers, account, last, then](const Keychain::Answer& answer) {
                answers->insert(account, answer);
                if (last)
                    then(*answers);
            });
    }
}

// The secrets live in the keychain under the names of the user-default keys that older builds used; a value still
// found under such a key stands in for one the keychain does not hold.
QString CnLoginInfo::secretOrLeftover(const QString& account, const Keychain::Answer& answer)
{
    const QString stored = keychainSecret(answer);
    return stored.isEmpty() ? UserDefaults::standardUserDefaults()->stringForKey(account) : stored;
}

// The password due for removal was not read: its leftover is left to the removal's own.
void CnLoginInfo::moveLeftoverSecrets(const GivenSession& session)
{
    if (session.older)
        return;
    moveLeftoverSecret(Keys::kTokenKey, session.answers.value(Keys::kTokenKey));
    if (!removalDue(Keys::kPasswordKey))
        moveLeftoverSecret(Keys::kPasswordKey, session.answers.value(Keys::kPasswordKey));
}

// A leftover the keychain does not hold is moved into it, and its key is removed only once the keychain holds it;
// one beside the keychain's own, or empty, goes at once.
void CnLoginInfo::moveLeftoverSecret(const QString& account, const Keychain::Answer& answer)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(account))
        return;
    const QString leftover = defaults->stringForKey(account);
    if (!keychainSecret(answer).isEmpty() || leftover.isEmpty()) {
        defaults->removeObjectForKey(account);
        defaults->synchronize();
        return;
    }
    Keychain::instance()->write(
        Keys::service(), account, leftover, &m_keychainContext, [account](const Keychain::Answer& written) {
            if (written.outcome != Keychain::Outcome::Done)
                return;
            UserDefaults* defaults = UserDefaults::standardUserDefaults();
            defaults->removeObjectForKey(account);
            defaults->synchronize();
        });
}

// Secrets an older build left in the preferences, with no stored session to go with: a token without its user
// id, a password without its sign-in. They are of no use, and not to be left in plain text.
void CnLoginInfo::dropLeftoverSecrets()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(Keys::kTokenKey) && !defaults->contains(Keys::kPasswordKey))
        return;
    defaults->removeObjectForKey(Keys::kTokenKey);
    defaults->removeObjectForKey(Keys::kPasswordKey);
    defaults->synchronize();
}

} // namespace lantu
