// The account state's secrets in the keychain, as kept: the session stored and forgotten, the removals the
// keychain could not make yet, and a sign-in whose keeping the keychain has still to decide.

#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/UserDefaults.h"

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
// session to be read as usual. The mark goes last, once the removals are due and the passenger has been shown the
// notice: a run killed before leaves it for the next start, which tells again.
void CnLoginInfo::takeUndecidedSession()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(Keys::kSessionUndecidedKey))
        return;
    const QString uid = defaults->stringForKey(Keys::kSessionUndecidedKey);
    if (uid.isEmpty() || uid != defaults->stringForKey(Keys::kUidKey)) {
        qCWarning(lcAccount) << "the last run ended before the keychain took its sign-in; it was not kept";
        for (const QString& account : Keys::sessionSecrets())
            setRemovalDue(account, true);
        defaults->synchronize();
        tellOnce(kEarlierSessionNotKeptNotification);
        dropMarkOnceShown(kEarlierSessionNotKeptNotification);
        return;
    }
    setSessionUndecided(QString());
    defaults->synchronize();
}

// Written with whatever else the caller changes, in the caller's one write of the preferences. A mark written, or
// dropped, is no longer the one a notice waits to be shown for.
void CnLoginInfo::setSessionUndecided(const QString& uid)
{
    m_markGoesWhenShown.clear();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (uid.isEmpty())
        defaults->removeObjectForKey(Keys::kSessionUndecidedKey);
    else
        defaults->setObjectForKey(uid, Keys::kSessionUndecidedKey);
}

void CnLoginInfo::storeSecret(const QString& account, const QString& value)
{
    m_keychainMayHoldSecrets = true;
    Keychain::instance()->write(
        Keys::service(), account, value, &m_keychainContext, [account](const Keychain::Answer& answer) {
            if (answer.outcome == Keychain::Outcome::Done) {
                setRemovalDue(account, false);
                UserDefaults::standardUserDefaults()->synchronize();
            } else {
                qCWarning(lcAccount) << "could not keep" << account << "in the keychain";
            }
        });
}

// An index the keychain did not take leaves whatever it held under "idx" (an earlier passenger's): that is due for
// removal, so that no start reads it with this session's token. The mark is on disk before the write is handed over
// (the caller's write of the preferences), and goes only once the keychain holds the index.
void CnLoginInfo::storeSessionIndex(const QVariant& idx)
{
    Keychain::instance()->write(Keys::service(), Keys::kIdxAccount, QString::number(idx.toInt()), &m_keychainContext,
        [](const Keychain::Answer& answer) {
            if (answer.outcome != Keychain::Outcome::Done)
                return;
            setRemovalDue(Keys::kIdxAccount, false);
            UserDefaults::standardUserDefaults()->synchronize();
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
// sign-in waits for it, so that a run ending meanwhile (its prompt open, or killed) is told at the next start and
// whatever the keychain took of it goes: the mark is on disk before the keychain is handed the password or the
// token, and goes in the same write that stores the user id.
void CnLoginInfo::storeSession()
{
    const QString uid = m_uid;
    const QVariant idx = m_idx;
    const quint64 write = ++m_tokenWrites;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (defaults->stringForKey(Keys::kUidKey) != uid)
        defaults->removeObjectForKey(Keys::kUidKey);
    setSessionUndecided(uid);
    defaults->synchronize();
    savePassword();
    m_keychainMayHoldSecrets = true;
    Keychain::instance()->write(Keys::service(), Keys::kTokenKey, m_token, &m_keychainContext,
        [this, write, uid, idx](const Keychain::Answer& answer) {
            if (write != m_tokenWrites)
                return;
            if (answer.outcome == Keychain::Outcome::Done)
                sessionStored(uid, idx);
            else
                sessionNotKept();
        });
}

// A session stored replaces whatever older versions left in the keychain; the removals still due go with them.
void CnLoginInfo::sessionStored(const QString& uid, const QVariant& idx)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    setSessionUndecided(QString());
    setRemovalDue(Keys::kTokenKey, false);
    setRemovalDue(Keys::kIdxAccount, true);
    defaults->setObjectForKey(uid, Keys::kUidKey);
    defaults->setObjectForKey(idx, Keys::kIdxKey);
    defaults->synchronize();
    storeSessionIndex(idx);
    if (!defaults->contains(Keys::kFirstLoadKey)) {
        removeLegacyItems();
        defaults->synchronize();
    }
    removeDueSecrets({ Keys::kIdxAccount });
    handle(Event::SessionKept);
}

void CnLoginInfo::removeLegacyItems()
{
    removeSecrets(Keys::olderItems());
    UserDefaults::standardUserDefaults()->setObjectForKey(QStringLiteral("NO"), Keys::kFirstLoadKey);
}

// This run keeps its session in memory; nothing is left that would make the next start look signed in. What the
// keychain holds of a session, this one's taken late or an earlier passenger's, belongs to no stored user id now.
// The mark of the sign-in undecided goes once the passenger has been shown the step's notice: a run that ends before
// (the window closed while the keychain's answer was awaited, or killed before the notice showed) leaves it for the
// next start to tell.
void CnLoginInfo::sessionNotKept()
{
    qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    forgetStoredUserId(defaults);
    for (const QString& account : Keys::sessionSecrets())
        setRemovalDue(account, true);
    defaults->synchronize();
    handle(Event::SessionNotKept);
}

// A session that ended (a sign-out, or half a session found at start) leaves nothing that would make the next start
// look signed in, and no secret: its token, index and password, and the items older versions kept. Each removal is
// due on disk, in the write that forgets the user id, before the keychain is handed it: a run that ends before the
// keychain answers (its prompt open, or killed) leaves them to the next time it answers. A token write still on its
// way stores no user id when it is answered. A sign-in not kept whose notice the passenger has not been shown yet
// stays marked: the session's end tells them nothing of it.
void CnLoginInfo::removeSession()
{
    ++m_tokenWrites;
    const QStringList accounts = Keys::endedSessionItems();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (m_markGoesWhenShown.isEmpty())
        setSessionUndecided(QString());
    for (const QString& key : { Keys::kMobileKey, Keys::kPasswordKey, Keys::kTokenKey })
        defaults->removeObjectForKey(key);
    forgetStoredUserId(defaults);
    if (m_keychainMayHoldSecrets) {
        for (const QString& account : accounts)
            setRemovalDue(account, true);
    }
    defaults->synchronize();
    forgetSecrets(accounts);
}

// Removals only: a removal never makes the keyring create itself or prompt for a new password.
void CnLoginInfo::forgetSecrets(const QStringList& accounts)
{
    if (m_keychainMayHoldSecrets)
        removeSecrets(accounts);
}

// A removal the keychain cannot carry out now (locked, waiting on its prompt, missing) stays due in the
// preferences until it answers again, in this run or a later one: no secret of a passenger who left outlives
// the next time the keychain answers. Its mark goes once the entry is known gone (removed, or missing). A start
// signed out asks the keychain nothing, so it raises no prompt.
void CnLoginInfo::removeSecrets(const QStringList& accounts)
{
    for (const QString& account : accounts) {
        Keychain::instance()->remove(Keys::service(), account, &m_keychainContext,
            [account](const Keychain::Answer& answer) { removalAnswered(account, answer); });
    }
}

void CnLoginInfo::removalAnswered(const QString& account, const Keychain::Answer& answer)
{
    setRemovalDue(account, answer.outcome == Keychain::Outcome::Unavailable);
    UserDefaults::standardUserDefaults()->synchronize();
}

// An account whose write is on its way is left out: its answer decides whether it is still due.
void CnLoginInfo::removeDueSecrets(const QStringList& beingWritten)
{
    QStringList due = UserDefaults::standardUserDefaults()->objectForKey(Keys::kRemovalsDueKey).toStringList();
    for (const QString& account : beingWritten)
        due.removeAll(account);
    if (!due.isEmpty())
        removeSecrets(due);
}

// A start signed out raises no prompt: what is due goes only where the keychain is open (the keyring unlocked by
// another program meanwhile); otherwise it waits for the next time the keychain answers.
void CnLoginInfo::removeDueSecretsWithoutPrompt()
{
    const QStringList due = UserDefaults::standardUserDefaults()->objectForKey(Keys::kRemovalsDueKey).toStringList();
    for (const QString& account : due) {
        Keychain::instance()->removeWithoutPrompt(Keys::service(), account, &m_keychainContext,
            [account](const Keychain::Answer& answer) { removalAnswered(account, answer); });
    }
}

bool CnLoginInfo::removalDue(const QString& account)
{
    return UserDefaults::standardUserDefaults()->objectForKey(Keys::kRemovalsDueKey).toStringList().contains(account);
}

// Written with whatever else the caller changes, in the caller's one write of the preferences.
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
}

} // namespace lantu
