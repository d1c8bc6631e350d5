// The account state's secrets in the keychain, as read: the stored session at start (and again when a keyring
// unlocked late answers), and the items of older versions taken over.

#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/NotificationCenter.h"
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

} // namespace

// A signed-out installation keeps nothing secret, so its start asks the keychain nothing that could raise a
// prompt; secrets of a passenger who left go where the keychain can remove them without one.
void CnLoginInfo::loadSaved()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    m_mobile = defaults->stringForKey(Keys::kMobileKey);
    m_idx = defaults->objectForKey(Keys::kIdxKey);
    m_deviceToken = defaults->stringForKey(Keys::kDeviceTokenKey);
    const QString uid = defaults->stringForKey(Keys::kUidKey);
    if (uid.isEmpty()) {
        dropLeftoverSecrets();
        adoptSession(uid);
        finishLoading();
        removeDueSecretsWithoutPrompt();
        return;
    }
    readStoredSession(uid, false);
}

void CnLoginInfo::readStoredSession(const QString& uid, bool late)
{
    m_stored = StoredSession::Reading;
    m_keychainMayHoldSecrets = true;
    readSecrets(
        Keys::sessionSecrets(), [this, uid, late](const Answers& answers) { storedSessionGiven(uid, answers, late); });
}

// The keychain's item "idx" wins over the preferences' value, unless it is due for removal: then it is what an
// earlier passenger left, as the write of this session's index was not taken. A token an older build left in the
// preferences stands in for one the keychain cannot give. A sign-in of this run that came first has replaced the
// stored session; what the keychain says of the old one no longer matters. One the passenger has begun leaves it
// for the next start.
void CnLoginInfo::storedSessionGiven(const QString& uid, const Answers& answers, bool late)
{
    if (m_stored != StoredSession::Reading) {
        finishLoading();
        return;
    }
    if (m_ownSignInBegun) {
        setStoredSessionAside(uid);
        return;
    }
    if (anySecretUnavailable(answers)) {
        qCWarning(lcAccount) << "the keychain did not give the stored session; it stays stored for the next start,"
                                " and this run starts signed out";
        m_stored = StoredSession::Unread;
        m_unreadUid = uid;
        m_idx = 0;
        tellOnce(kSessionUnreadNotification);
        finishLoading();
        return;
    }
    m_stored = StoredSession::Known;
    m_token = secretOrLeftover(Keys::kTokenKey, answers.value(Keys::kTokenKey));
    m_password = removalDue(Keys::kPasswordKey)
        ? QString()
        : secretOrLeftover(Keys::kPasswordKey, answers.value(Keys::kPasswordKey));
    const Keychain::Answer idx = answers.value(Keys::kIdxAccount);
    if (idx.outcome == Keychain::Outcome::Done && !idx.value.isEmpty() && !removalDue(Keys::kIdxAccount))
        m_idx = idx.value.toInt();
    adoptSession(uid);
    if (!m_uid.isEmpty())
        loadProfileValues();
    finishLoading();
    if (!m_uid.isEmpty())
        tellStoredSessionRead(late);
    removeDueSecrets();
}

// Taken as a stored session the keychain could not give, without telling the passenger anything: it stays for
// the next start, untouched, unless the passenger's own sign-in replaces it.
void CnLoginInfo::setStoredSessionAside(const QString& uid)
{
    qCInfo(lcAccount) << "the passenger has begun a sign-in; the stored session is left for the next start";
    m_stored = StoredSession::Unread;
    m_unreadUid = uid;
    m_idx = 0;
    finishLoading();
}

void CnLoginInfo::beginOwnSignIn()
{
    m_ownSignInBegun = true;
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

void CnLoginInfo::tellStoredSessionRead(bool late)
{
    NotificationCenter::defaultCenter()->postNotificationName(
        kStoredSessionReadNotification, nullptr, { { kLateKey, late } });
}

// The keyring was unlocked after this run had stopped asking it. Removals left undone go now; a stored session
// the run could not read is read again and taken as if it had come in time, unless a sign-in of this run has
// replaced it or the passenger has begun one; a sign-in of this run that the keychain did not take is stored again,
// so the next start keeps it.
void CnLoginInfo::keychainAnswersAgain()
{
    removeDueSecrets();
    if (m_stored == StoredSession::Unread && !m_ownSignInBegun) {
        qCInfo(lcAccount) << "the keychain answers again; the stored session is read again";
        if (m_unreadUid.isEmpty())
            migrateFromKeychain(true);
        else
            readStoredSession(m_unreadUid, true);
    } else if (m_sessionNotKept && isSignedIn()) {
        qCInfo(lcAccount) << "the keychain answers again; the session is stored again";
        save();
    }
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
void CnLoginInfo::migrateFromKeychain(bool late)
{
    m_stored = StoredSession::Reading;
    readSecrets({ Keys::kLegacyMobile, Keys::kLegacyPassword, Keys::kLegacyToken, Keys::kLegacyUid, Keys::kIdxAccount,
                    Keys::kLegacyDeviceToken },
        [this, late](const Answers& answers) { legacyItemsRead(answers, late); });
}

void CnLoginInfo::legacyItemsRead(const Answers& answers, bool late)
{
    if (m_stored != StoredSession::Reading) {
        finishLoading();
        return;
    }
    if (m_ownSignInBegun) {
        setStoredSessionAside(QString());
        return;
    }
    if (anyAnswered(answers, Keychain::Outcome::Unavailable)) {
        qCWarning(lcAccount) << "the keychain did not give the items of older versions; they stay for the next start";
        m_stored = StoredSession::Unread;
    } else {
        m_stored = StoredSession::Known;
        const auto item = [&answers](const QString& account) { return answers.value(account).value; };
        m_mobile = item(Keys::kLegacyMobile);
        m_password = item(Keys::kLegacyPassword);
        m_token = item(Keys::kLegacyToken);
        m_idx = item(Keys::kIdxAccount).toInt();
        m_deviceToken = item(Keys::kLegacyDeviceToken);
        adoptSession(item(Keys::kLegacyUid));
        m_keychainMayHoldSecrets = anyAnswered(answers, Keychain::Outcome::Done);
        removeLegacyItems();
    }
    m_title = Keys::defaultTitle();
    m_credit = 0;
    m_taxiCount = 0;
    save();
    finishLoading();
    if (m_stored == StoredSession::Known && !m_uid.isEmpty())
        tellStoredSessionRead(late);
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

// The secrets live in the keychain under the names of the user-default keys that older builds used.
// A value still found under such a key is moved into the keychain, and the key is removed only once
// the keychain holds it.
QString CnLoginInfo::secretOrLeftover(const QString& account, const Keychain::Answer& answer)
{
    const QString stored = answer.outcome == Keychain::Outcome::Done ? answer.value : QString();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(account))
        return stored;
    const QString leftover = defaults->stringForKey(account);
    if (!stored.isEmpty() || leftover.isEmpty()) {
        defaults->removeObjectForKey(account);
        defaults->synchronize();
        return stored;
    }
    Keychain::instance()->write(
        Keys::service(), account, leftover, &m_keychainContext, [account](const Keychain::Answer& written) {
            if (written.outcome != Keychain::Outcome::Done)
                return;
            UserDefaults* defaults = UserDefaults::standardUserDefaults();
            defaults->removeObjectForKey(account);
            defaults->synchronize();
        });
    return leftover;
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

void CnLoginInfo::tellOnce(const QString& notification)
{
    if (m_told.contains(notification))
        return;
    m_told << notification;
    NotificationCenter::defaultCenter()->postNotificationName(notification);
}

} // namespace lantu
