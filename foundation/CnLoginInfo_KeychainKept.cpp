// The account state's secrets in the keychain, as kept: the session stored and forgotten, the removals the
// keychain could not make yet, and a sign-in whose keeping the keychain has still to decide.

#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/UserDefaults.h"

#include <memory>

namespace lantu {

namespace {

using Keys = CnLoginInfoKeys;

// The next start finds no user id, and so no session to resume.
void forgetStoredUserId(UserDefaults* defaults)
{
    defaults->removeObjectForKey(Keys::kUidKey);
    defaults->setObjectForKey(0, Keys::kIdxKey);
}

} // namespace

// The previous run ended while the keychain had still to take its sign-in's token (its prompt open). The user id
// is stored only once the token is, so this start is signed out: the passenger is told, and what the keychain
// took after the end is due for removal. A sign-in again of the passenger whose session is stored leaves that
// session to be read as usual.
void CnLoginInfo::takeUndecidedSession()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(Keys::kSessionUndecidedKey))
        return;
    const QString uid = defaults->stringForKey(Keys::kSessionUndecidedKey);
    setSessionUndecided(QString());
    if (!uid.isEmpty() && uid == defaults->stringForKey(Keys::kUidKey))
        return;
    qCWarning(lcAccount) << "the last run ended before the keychain took its sign-in; it was not kept";
    for (const QString& account : Keys::sessionSecrets())
        setRemovalDue(account, true);
    tellOnce(kEarlierSessionNotKeptNotification);
}

void CnLoginInfo::setSessionUndecided(const QString& uid)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (uid.isEmpty() && !defaults->contains(Keys::kSessionUndecidedKey))
        return;
    if (uid.isEmpty())
        defaults->removeObjectForKey(Keys::kSessionUndecidedKey);
    else
        defaults->setObjectForKey(uid, Keys::kSessionUndecidedKey);
    defaults->synchronize();
}

void CnLoginInfo::storeSecret(const QString& account, const QString& value)
{
    m_keychainMayHoldSecrets = true;
    Keychain::instance()->write(
        Keys::service(), account, value, &m_keychainAnswers, [this, account](const Keychain::Answer& answer) {
            if (answer.outcome == Keychain::Outcome::Done)
                setRemovalDue(account, false);
            else
                qCWarning(lcAccount) << "could not keep" << account << "in the keychain";
        });
}

// A password is kept only with the sign-in that gave it; one that signed in without a password leaves none of
// an earlier sign-in behind.
void CnLoginInfo::savePassword()
{
    if (m_password.isEmpty())
        forgetSecrets({ Keys::kPasswordKey });
    else
        storeSecret(Keys::kPasswordKey, m_password);
}

// The user id, its token and its index are written together, each replacing the stored one, so that no field
// of an earlier passenger's session stays with this one: the user id is stored only once the keychain holds the
// token, and an earlier passenger's id goes at once. Until the keychain answers, the preferences say that a
// sign-in waits for it, so that a run ending meanwhile (its prompt open) is told at the next start.
void CnLoginInfo::saveSession()
{
    m_stored = StoredSession::Known;
    const Session session { m_uid, m_token, m_idx };
    const quint64 save = ++m_sessionSaves;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (defaults->stringForKey(Keys::kUidKey) != session.uid) {
        defaults->removeObjectForKey(Keys::kUidKey);
        defaults->synchronize();
    }
    m_keychainMayHoldSecrets = true;
    const auto answered = std::make_shared<bool>(false);
    Keychain::instance()->write(Keys::service(), Keys::kTokenKey, session.token, &m_keychainAnswers,
        [this, save, session, answered](const Keychain::Answer& answer) {
            *answered = true;
            if (save != m_sessionSaves)
                return;
            setSessionUndecided(QString());
            if (answer.outcome == Keychain::Outcome::Done)
                sessionStored(session);
            else
                sessionNotKept();
        });
    if (!*answered)
        setSessionUndecided(session.uid);
}

// A session stored replaces whatever older versions left in the keychain; the removals still due go with them.
void CnLoginInfo::sessionStored(const Session& session)
{
    m_sessionNotKept = false;
    setRemovalDue(Keys::kTokenKey, false);
    setRemovalDue(Keys::kIdxAccount, false);
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(session.uid, Keys::kUidKey);
    defaults->setObjectForKey(session.idx, Keys::kIdxKey);
    Keychain::instance()->write(Keys::service(), Keys::kIdxAccount, QString::number(session.idx.toInt()));
    if (!defaults->contains(Keys::kFirstLoadKey))
        removeLegacyItems();
    defaults->synchronize();
    removeDueSecrets();
}

// "idx" stays: it is the account index of today's versions too.
void CnLoginInfo::removeLegacyItems()
{
    removeSecrets(
        { Keys::kLegacyMobile, Keys::kLegacyPassword, Keys::kLegacyToken, Keys::kLegacyUid, Keys::kLegacyDeviceToken });
    UserDefaults::standardUserDefaults()->setObjectForKey(QStringLiteral("NO"), Keys::kFirstLoadKey);
}

// This run keeps its session in memory; nothing is left that would make the next start look signed in. What the
// keychain holds of a session, this one's taken late or an earlier passenger's, belongs to no stored user id now.
void CnLoginInfo::sessionNotKept()
{
    qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    m_sessionNotKept = true;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    forgetStoredUserId(defaults);
    for (const QString& account : Keys::sessionSecrets())
        setRemovalDue(account, true);
    defaults->synchronize();
    tellOnce(kSessionNotKeptNotification);
}

// Without its user id and token the session cannot be resumed, so nothing is left that would make the next
// start look signed in. A missing keychain "idx" reads as the preferences' 0.
void CnLoginInfo::saveSignedOutSession()
{
    ++m_sessionSaves;
    m_sessionNotKept = false;
    setSessionUndecided(QString());
    if (!m_uid.isEmpty() || !m_token.isEmpty())
        qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    forgetStoredUserId(UserDefaults::standardUserDefaults());
    forgetSecrets({ Keys::kTokenKey, Keys::kIdxAccount });
}

// Removals only: a removal never makes the keyring create itself or prompt for a new password.
void CnLoginInfo::forgetSecrets(const QStringList& accounts)
{
    if (m_keychainMayHoldSecrets)
        removeSecrets(accounts);
}

// A removal the keychain cannot carry out now (locked, waiting on its prompt, missing) stays due in the
// preferences until it answers again, in this run or a later one: no secret of a passenger who left outlives
// the next time the keychain answers. A start signed out asks the keychain nothing, so it raises no prompt.
void CnLoginInfo::removeSecrets(const QStringList& accounts)
{
    for (const QString& account : accounts) {
        Keychain::instance()->remove(
            Keys::service(), account, &m_keychainAnswers, [this, account](const Keychain::Answer& answer) {
                setRemovalDue(account, answer.outcome == Keychain::Outcome::Unavailable);
            });
    }
}

void CnLoginInfo::removeDueSecrets()
{
    const QStringList due = UserDefaults::standardUserDefaults()->objectForKey(Keys::kRemovalsDueKey).toStringList();
    if (!due.isEmpty())
        removeSecrets(due);
}

void CnLoginInfo::setRemovalDue(const QString& account, bool due)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    QStringList accounts = defaults->objectForKey(Keys::kRemovalsDueKey).toStringList();
    if (accounts.contains(account) == due)
        return;
    if (due)
        accounts << account;
    else
        accounts.removeAll(account);
    if (accounts.isEmpty())
        defaults->removeObjectForKey(Keys::kRemovalsDueKey);
    else
        defaults->setObjectForKey(accounts, Keys::kRemovalsDueKey);
    defaults->synchronize();
}

} // namespace lantu
