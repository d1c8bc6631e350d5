#include "foundation/CnLoginInfo.h"

#include "foundation/Logging.h"
#include "platform/AppPaths.h"
#include "platform/DamagedFile.h"
#include "platform/InstanceSlot.h"
#include "platform/Keychain.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <utility>

namespace lantu {

namespace {

const QString kMobileKey = QStringLiteral("qelt_mobile");
const QString kPasswordKey = QStringLiteral("qelt_password");
const QString kTokenKey = QStringLiteral("qelt_token");
const QString kUidKey = QStringLiteral("qelt_uid");
const QString kIdxKey = QStringLiteral("qelt_idx");
const QString kDeviceTokenKey = QStringLiteral("qelt_devtoken");
const QString kFirstLoadKey = QStringLiteral("first_load");

// Accounts of the keychain items written by older versions; they are read once and deleted.
const QString kLegacyMobile = QStringLiteral("mobile");
const QString kLegacyPassword = QStringLiteral("password");
const QString kLegacyToken = QStringLiteral("token");
const QString kLegacyUid = QStringLiteral("uid");
const QString kLegacyDeviceToken = QStringLiteral("devicetoken");
const QString kIdxAccount = QStringLiteral("idx");

QString service()
{
    return QString::fromLatin1(CnLoginInfo::kKeychainService);
}

QString defaultTitle()
{
    return Localization::text("普通用户");
}

InstanceSlot<CnLoginInfo>& slot()
{
    static InstanceSlot<CnLoginInfo> instance;
    return instance;
}

} // namespace

CnLoginInfo::CnLoginInfo() = default;

CnLoginInfo* CnLoginInfo::instance()
{
    return slot().get();
}

void CnLoginInfo::setInstance(CnLoginInfo* info)
{
    slot().set(info);
}

bool CnLoginInfo::isAcceptableUid(const QString& uid)
{
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[A-Za-z0-9]+$"));
    return lettersAndDigits.match(uid).hasMatch();
}

QString CnLoginInfo::profileKey(const QString& uid)
{
    return uid + QStringLiteral("_UserProfile");
}

QString CnLoginInfo::settingFilePath(const QString& uid)
{
    return AppPaths::documents() + QStringLiteral("/setting_%1.plist").arg(uid);
}

QString CnLoginInfo::personFilePath(const QString& uid)
{
    return AppPaths::documents() + QStringLiteral("/persion_%1.plist").arg(uid);
}

void CnLoginInfo::load()
{
    m_loaded = false;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (defaults->contains(kFirstLoadKey))
        loadSaved();
    else
        migrateFromKeychain();
}

void CnLoginInfo::whenLoaded(QObject* context, std::function<void()> then)
{
    if (m_loaded)
        then();
    else
        m_loadedWaiters.emplace_back(context, std::move(then));
}

void CnLoginInfo::finishLoading()
{
    if (!m_uid.isEmpty()) {
        const std::optional<QVariantMap> person = PropertyList::readDictionaryFile(personFilePath(m_uid));
        if (person)
            m_personInfo = person;
    }
    m_loaded = true;
    const auto waiters = std::exchange(m_loadedWaiters, {});
    for (const auto& [context, then] : waiters) {
        if (context)
            then();
    }
}

// A signed-out installation keeps nothing secret, so its start asks the keychain nothing.
void CnLoginInfo::loadSaved()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    m_mobile = defaults->stringForKey(kMobileKey);
    m_idx = defaults->objectForKey(kIdxKey);
    m_deviceToken = defaults->stringForKey(kDeviceTokenKey);
    const QString uid = defaults->stringForKey(kUidKey);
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
    readSecrets({ kTokenKey, kIdxAccount, kPasswordKey },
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
    const bool leftoverToken = !UserDefaults::standardUserDefaults()->stringForKey(kTokenKey).isEmpty();
    if (answers.value(kTokenKey).outcome == Keychain::Outcome::Unavailable && !leftoverToken) {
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
    m_token = secretOrLeftover(kTokenKey, answers.value(kTokenKey));
    m_password = secretOrLeftover(kPasswordKey, answers.value(kPasswordKey));
    const Keychain::Answer idx = answers.value(kIdxAccount);
    if (idx.outcome == Keychain::Outcome::Done && !idx.value.isEmpty())
        m_idx = idx.value.toInt();
    adoptSession(uid);
    if (!m_uid.isEmpty())
        loadProfileValues();
    finishLoading();
}

// A session is a user id with its token. Half of one (a user id whose token the keychain does not hold, or
// a token whose user id is gone or refused) is dropped whole: a user id without its token looks signed in
// and the service refuses it as signed in elsewhere, a token alone belongs to nobody.
void CnLoginInfo::adoptSession(const QString& uid)
{
    if (!uid.isEmpty() && !m_token.isEmpty())
        setUid(uid);
    if (m_uid.isEmpty() && (!uid.isEmpty() || !m_token.isEmpty())) {
        qCWarning(lcAccount) << "the saved session is incomplete; starting signed out";
        m_token = QString();
        m_idx = 0;
    }
}

void CnLoginInfo::loadProfileValues()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = profileKey(m_uid);
    if (defaults->contains(key)) {
        const QVariantMap profile = defaults->dictionaryForKey(key);
        m_title = profile.value(QStringLiteral("title")).toString();
        m_credit = profile.value(QStringLiteral("credit"));
        m_taxiCount = profile.value(QStringLiteral("taxicount"));
        return;
    }
    m_title = defaultTitle();
    m_credit = 0;
    m_taxiCount = 0;
}

// The items of older versions are read once and deleted. When the keychain cannot be read they stay, and so does
// the missing "first_load", so the next start tries again; a session stored before then replaces them.
void CnLoginInfo::migrateFromKeychain()
{
    m_stored = StoredSession::Reading;
    readSecrets({ kLegacyMobile, kLegacyPassword, kLegacyToken, kLegacyUid, kIdxAccount, kLegacyDeviceToken },
        [this](const Answers& answers) { legacyItemsRead(answers); });
}

void CnLoginInfo::legacyItemsRead(const Answers& answers)
{
    if (m_stored != StoredSession::Reading) {
        finishLoading();
        return;
    }
    const bool unread = std::any_of(answers.cbegin(), answers.cend(),
        [](const Keychain::Answer& answer) { return answer.outcome == Keychain::Outcome::Unavailable; });
    if (unread) {
        qCWarning(lcAccount) << "the keychain did not give the items of older versions; they stay for the next start";
        m_stored = StoredSession::Unread;
    } else {
        m_stored = StoredSession::Known;
        const auto item = [&answers](const QString& account) { return answers.value(account).value; };
        m_mobile = item(kLegacyMobile);
        m_password = item(kLegacyPassword);
        m_token = item(kLegacyToken);
        m_idx = item(kIdxAccount).toInt();
        m_deviceToken = item(kLegacyDeviceToken);
        adoptSession(item(kLegacyUid));
        m_keychainMayHoldSecrets = std::any_of(answers.cbegin(), answers.cend(),
            [](const Keychain::Answer& answer) { return answer.outcome == Keychain::Outcome::Done; });
        removeLegacyItems();
    }
    m_title = defaultTitle();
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
        Keychain::instance()->read(
            service(), account, &m_keychainAnswers, [answers, account, last, then](const Keychain::Answer& answer) {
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
        service(), account, leftover, &m_keychainAnswers, [account](const Keychain::Answer& written) {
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
    if (!defaults->contains(kTokenKey) && !defaults->contains(kPasswordKey))
        return;
    defaults->removeObjectForKey(kTokenKey);
    defaults->removeObjectForKey(kPasswordKey);
    defaults->synchronize();
}

void CnLoginInfo::storeSecret(const QString& account, const QString& value)
{
    m_keychainMayHoldSecrets = true;
    Keychain::instance()->write(
        service(), account, value, &m_keychainAnswers, [account](const Keychain::Answer& answer) {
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

void CnLoginInfo::save()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!m_mobile.isEmpty())
        defaults->setObjectForKey(m_mobile, kMobileKey);
    const bool signedIn = !m_uid.isEmpty() && !m_token.isEmpty();
    if (signedIn || m_stored == StoredSession::Known) {
        savePassword();
        if (signedIn)
            saveSession();
        else
            saveSignedOutSession();
    }
    if (!m_deviceToken.isEmpty())
        defaults->setObjectForKey(m_deviceToken, kDeviceTokenKey);

    saveProfile();
    savePerUserFiles();
}

// A password is kept only with the sign-in that gave it; one that signed in without a password leaves none of
// an earlier sign-in behind.
void CnLoginInfo::savePassword()
{
    if (m_password.isEmpty())
        forgetSecrets({ kPasswordKey });
    else
        storeSecret(kPasswordKey, m_password);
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
    if (defaults->stringForKey(kUidKey) != session.uid) {
        defaults->removeObjectForKey(kUidKey);
        defaults->synchronize();
    }
    m_keychainMayHoldSecrets = true;
    Keychain::instance()->write(
        service(), kTokenKey, session.token, &m_keychainAnswers, [this, save, session](const Keychain::Answer& answer) {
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
    defaults->setObjectForKey(session.uid, kUidKey);
    defaults->setObjectForKey(session.idx, kIdxKey);
    Keychain::instance()->write(service(), kIdxAccount, QString::number(session.idx.toInt()));
    if (!defaults->contains(kFirstLoadKey))
        removeLegacyItems();
    defaults->synchronize();
}

// "idx" stays: it is the account index of today's versions too.
void CnLoginInfo::removeLegacyItems()
{
    for (const QString& account : { kLegacyMobile, kLegacyPassword, kLegacyToken, kLegacyUid, kLegacyDeviceToken })
        Keychain::instance()->remove(service(), account);
    UserDefaults::standardUserDefaults()->setObjectForKey(QStringLiteral("NO"), kFirstLoadKey);
}

// This run keeps its session in memory; nothing is left that would make the next start look signed in.
void CnLoginInfo::sessionNotKept()
{
    qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kUidKey);
    defaults->setObjectForKey(0, kIdxKey);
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
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kUidKey);
    defaults->setObjectForKey(0, kIdxKey);
    forgetSecrets({ kTokenKey, kIdxAccount });
}

// Removals only: a removal never makes the keyring create itself or prompt for a new password.
void CnLoginInfo::forgetSecrets(const QStringList& accounts)
{
    if (!m_keychainMayHoldSecrets)
        return;
    for (const QString& account : accounts)
        Keychain::instance()->remove(service(), account);
}

void CnLoginInfo::saveProfile()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = profileKey(m_uid);
    QVariantMap profile;
    if (defaults->contains(key)) {
        profile = defaults->dictionaryForKey(key);
    } else {
        profile = {
            { QStringLiteral("levelts"), qint64(0) },
            { QStringLiteral("creditts"), qint64(0) },
            { QStringLiteral("levelupdate"), 1 },
            { QStringLiteral("creditupdate"), 1 },
            { QStringLiteral("activecodeupdate"), 1 },
            { QStringLiteral("recommomdupdate"), 1 },
            { QStringLiteral("title"), defaultTitle() },
        };
    }
    if (!m_title.isEmpty())
        profile.insert(QStringLiteral("title"), m_title);
    if (m_credit.isValid())
        profile.insert(QStringLiteral("credit"), m_credit);
    if (m_taxiCount.isValid())
        profile.insert(QStringLiteral("taxicount"), m_taxiCount);
    defaults->setObjectForKey(profile, key);
    defaults->synchronize();
}

void CnLoginInfo::savePerUserFiles()
{
    if (m_uid.isEmpty())
        return;
    QString error;
    if (m_settingInfo && !PropertyList::writeFile(settingFilePath(m_uid), *m_settingInfo, &error))
        qCWarning(lcAccount) << "settings not saved:" << error;
    if (m_personInfo && !PropertyList::writeFile(personFilePath(m_uid), *m_personInfo, &error))
        qCWarning(lcAccount) << "passenger record not saved:" << error;
}

void CnLoginInfo::reset()
{
    setUid(QString());
    m_token = QString();
    m_mobile = QString();
    m_password = QString();
    m_idx = 0;
    m_nick = QString();
    m_iconId = QString();
    m_title = QString();
    m_credit = QVariant();
    m_taxiCount = QVariant();
    if (m_stored != StoredSession::Known)
        return;

    forgetSecrets({ kLegacyMobile, kLegacyPassword, kLegacyToken, kLegacyUid, kPasswordKey, kTokenKey, kIdxAccount });
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    for (const QString& key : { kMobileKey, kPasswordKey, kTokenKey, kUidKey, kIdxKey })
        defaults->removeObjectForKey(key);
    defaults->synchronize();
}

void CnLoginInfo::setUid(const QString& uid)
{
    if (!uid.isEmpty() && !isAcceptableUid(uid)) {
        qCWarning(lcAccount) << "refused a user id that is not letters and digits:" << uid;
        return;
    }
    if (!m_uid.isEmpty() && m_uid != uid) {
        QString error;
        if (m_settingInfo && !PropertyList::writeFile(settingFilePath(m_uid), *m_settingInfo, &error))
            qCWarning(lcAccount) << "settings not saved:" << error;
        m_settingInfo.reset();
    }
    m_uid = uid;
    if (uid.isEmpty())
        return;

    const QString path = settingFilePath(uid);
    if (QFileInfo::exists(path)) {
        m_settingInfo = PropertyList::readDictionaryFile(path);
        if (m_settingInfo)
            return;
        moveUnreadableSettingsAside(path);
    }
    m_settingInfo = QVariantMap { { QStringLiteral("mute"), false } };
    QString error;
    if (!PropertyList::writeFile(path, *m_settingInfo, &error))
        qCWarning(lcAccount) << "settings not saved:" << error;
}

// The defaults written next would replace the file, so it is kept aside first, as the preferences are.
void CnLoginInfo::moveUnreadableSettingsAside(const QString& path)
{
    const QString movedTo = DamagedFile::moveAside(path);
    if (movedTo.isEmpty())
        qCWarning(lcAccount) << "settings file unreadable and not moved aside, starting from the defaults:" << path;
    else
        qCWarning(lcAccount) << "settings file unreadable, starting from the defaults; it was moved to" << movedTo;
}

} // namespace lantu
