// The account state's secrets in the keychain: the stored session read at start, the session stored and
// forgotten, and the items of older versions taken over.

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

// The next start finds no user id, and so no session to resume.
void forgetStoredUserId(UserDefaults* defaults)
{
    defaults->removeObjectForKey(Keys::kUidKey);
    defaults->setObjectForKey(0, Keys::kIdxKey);
}

} // namespace

// A signed-out installation keeps nothing secret, so its start asks the keychain nothing.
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
        return;
    }
    readStoredSession(uid);
}

void CnLoginInfo::readStoredSession(const QString& uid)
{
    m_stored = StoredSession::Reading;
    m_keychainMayHoldSecrets = true;
    readSecrets({ Keys::kTokenKey, Keys::kIdxAccount, Keys::kPasswordKey },
        [this, uid](const Answers& answers) { storedSessionRead(uid, answers); });
}

// The keychain's item "idx" wins over the preferences' value. A token an older build left in the preferences
// stands in for one the keychain cannot give. A sign-in of this run that came first has replaced the stored
// session; what the keychain says of the old one no longer matters.
void CnLoginInfo::storedSessionRead(const QString& uid, const Answers& answers)
{
    if (m_stored != StoredSession::Reading) {
        finishLoading();
        return;
    }
    const bool leftoverToken = !UserDefaults::standardUserDefaults()->stringForKey(Keys::kTokenKey).isEmpty();
    if (answers.value(Keys::kTokenKey).outcome == Keychain::Outcome::Unavailable && !leftoverToken) {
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
    m_password = secretOrLeftover(Keys::kPasswordKey, answers.value(Keys::kPasswordKey));
    const Keychain::Answer idx = answers.value(Keys::kIdxAccount);
    if (idx.outcome == Keychain::Outcome::Done && !idx.value.isEmpty())
        m_idx = idx.value.toInt();
    adoptSession(uid);
    if (!m_uid.isEmpty())
        loadProfileValues();
    finishLoading();
}

// The items of older versions are read once and deleted. When the keychain cannot be read they stay, and so does
// the missing "first_load", so the next start tries again; a session stored before then replaces them.
void CnLoginInfo::migrateFromKeychain()
{
    m_stored = StoredSession::Reading;
    readSecrets({ Keys::kLegacyMobile, Keys::kLegacyPassword, Keys::kLegacyToken, Keys::kLegacyUid, Keys::kIdxAccount,
                    Keys::kLegacyDeviceToken },
        [this](const Answers& answers) { legacyItemsRead(answers); });
}

void CnLoginInfo::legacyItemsRead(const Answers& answers)
{
    if (m_stored != StoredSession::Reading) {
        finishLoading();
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
}

// Answers come in the order of the calls, so the last one's answer comes when every one has.
void CnLoginInfo::readSecrets(const QStringList& accounts, std::function<void(const Answers&)> then)
{
    const auto answers = std::make_shared<Answers>();
    for (const QString& account : accounts) {
        const bool last = &account == &accounts.constLast();
        Keychain::instance()->read(Keys::service(), account, &m_keychainAnswers,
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
        Keys::service(), account, leftover, &m_keychainAnswers, [account](const Keychain::Answer& written) {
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

void CnLoginInfo::storeSecret(const QString& account, const QString& value)
{
    m_keychainMayHoldSecrets = true;
    Keychain::instance()->write(
        Keys::service(), account, value, &m_keychainAnswers, [account](const Keychain::Answer& answer) {
            if (answer.outcome != Keychain::Outcome::Done)
                qCWarning(lcAccount) << "could not keep" << account << "in the keychain";
        });
}

void CnLoginInfo::tellOnce(const QString& notification)
{
    if (m_told.contains(notification))
        return;
    m_told << notification;
    NotificationCenter::defaultCenter()->postNotificationName(notification);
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
// token, and an earlier passenger's id goes at once.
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
    Keychain::instance()->write(Keys::service(), Keys::kTokenKey, session.token, &m_keychainAnswers,
        [this, save, session](const Keychain::Answer& answer) {
            if (save != m_sessionSaves)
                return;
            if (answer.outcome == Keychain::Outcome::Done)
                sessionStored(session);
            else
                sessionNotKept();
        });
}

// A session stored replaces whatever older versions left in the keychain.
void CnLoginInfo::sessionStored(const Session& session)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(session.uid, Keys::kUidKey);
    defaults->setObjectForKey(session.idx, Keys::kIdxKey);
    Keychain::instance()->write(Keys::service(), Keys::kIdxAccount, QString::number(session.idx.toInt()));
    if (!defaults->contains(Keys::kFirstLoadKey))
        removeLegacyItems();
    defaults->synchronize();
}

// "idx" stays: it is the account index of today's versions too.
void CnLoginInfo::removeLegacyItems()
{
    for (const QString& account :
        { Keys::kLegacyMobile, Keys::kLegacyPassword, Keys::kLegacyToken, Keys::kLegacyUid, Keys::kLegacyDeviceToken })
        Keychain::instance()->remove(Keys::service(), account);
    UserDefaults::standardUserDefaults()->setObjectForKey(QStringLiteral("NO"), Keys::kFirstLoadKey);
}

// This run keeps its session in memory; nothing is left that would make the next start look signed in.
void CnLoginInfo::sessionNotKept()
{
    qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    forgetStoredUserId(defaults);
    defaults->synchronize();
    tellOnce(kSessionNotKeptNotification);
}

// Without its user id and token the session cannot be resumed, so nothing is left that would make the next
// start look signed in. A missing keychain "idx" reads as the preferences' 0.
void CnLoginInfo::saveSignedOutSession()
{
    ++m_sessionSaves;
    if (!m_uid.isEmpty() || !m_token.isEmpty())
        qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    forgetStoredUserId(UserDefaults::standardUserDefaults());
    forgetSecrets({ Keys::kTokenKey, Keys::kIdxAccount });
}

// Removals only: a removal never makes the keyring create itself or prompt for a new password.
void CnLoginInfo::forgetSecrets(const QStringList& accounts)
{
    if (!m_keychainMayHoldSecrets)
        return;
    for (const QString& account : accounts)
        Keychain::instance()->remove(Keys::service(), account);
}

} // namespace lantu
