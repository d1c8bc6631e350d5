#include "foundation/CnLoginInfo.h"

#include "foundation/Logging.h"
#include "platform/AppPaths.h"
#include "platform/DamagedFile.h"
#include "platform/InstanceSlot.h"
#include "platform/Keychain.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QRegularExpression>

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

QVariant numberFromKeychainText(const std::optional<QString>& text)
{
    return text ? text->toInt() : 0;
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
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (defaults->contains(kFirstLoadKey))
        loadSaved();
    else
        migrateFromKeychain();

    if (!m_uid.isEmpty()) {
        const std::optional<QVariantMap> person = PropertyList::readDictionaryFile(personFilePath(m_uid));
        if (person)
            m_personInfo = person;
    }
}

void CnLoginInfo::loadSaved()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    m_mobile = defaults->stringForKey(kMobileKey);
    m_password = readSecret(kPasswordKey);
    m_token = readSecret(kTokenKey);
    const std::optional<QString> keychainIdx = Keychain::instance()->read(service(), kIdxAccount);
    if (!keychainIdx || keychainIdx->isEmpty())
        m_idx = defaults->objectForKey(kIdxKey);
    else
        m_idx = keychainIdx->toInt();
    m_deviceToken = defaults->stringForKey(kDeviceTokenKey);
    adoptSession(defaults->stringForKey(kUidKey));
    if (!m_uid.isEmpty())
        loadProfileValues();
}

// A session is a user id with its token. Half of one (a user id whose token the keychain cannot give, or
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

void CnLoginInfo::migrateFromKeychain()
{
    Keychain* keychain = Keychain::instance();
    const auto item = [&](const QString& account) { return keychain->read(service(), account).value_or(QString()); };
    m_mobile = item(kLegacyMobile);
    m_password = item(kLegacyPassword);
    m_token = item(kLegacyToken);
    m_idx = numberFromKeychainText(keychain->read(service(), kIdxAccount));
    m_deviceToken = item(kLegacyDeviceToken);
    adoptSession(item(kLegacyUid));
    for (const QString& account : { kLegacyMobile, kLegacyPassword, kLegacyToken, kLegacyUid, kLegacyDeviceToken })
        keychain->remove(service(), account);

    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(QStringLiteral("NO"), kFirstLoadKey);
    m_title = defaultTitle();
    m_credit = 0;
    m_taxiCount = 0;
    save();
}

// The secrets live in the keychain under the names of the user-default keys that older builds used.
// A value still found under such a key is moved into the keychain, and the key is removed only once
// the keychain holds it.
QString CnLoginInfo::readSecret(const QString& account)
{
    Keychain* keychain = Keychain::instance();
    const QString stored = keychain->read(service(), account).value_or(QString());
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(account))
        return stored;
    const QString leftover = defaults->stringForKey(account);
    const QString value = stored.isEmpty() ? leftover : stored;
    if (value == stored || keychain->write(service(), account, leftover)) {
        defaults->removeObjectForKey(account);
        defaults->synchronize();
    }
    return value;
}

bool CnLoginInfo::storeSecret(const QString& account, const QString& value)
{
    if (Keychain::instance()->write(service(), account, value))
        return true;
    qCWarning(lcAccount) << "could not keep" << account << "in the keychain";
    return false;
}

void CnLoginInfo::save()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!m_mobile.isEmpty())
        defaults->setObjectForKey(m_mobile, kMobileKey);
    savePassword();
    if (!m_uid.isEmpty() && !m_token.isEmpty() && storeSecret(kTokenKey, m_token))
        saveSession();
    else
        saveSignedOutSession();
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
        Keychain::instance()->remove(service(), kPasswordKey);
    else
        storeSecret(kPasswordKey, m_password);
}

// The user id, its token and its index are written together, each replacing the stored one, so that no
// field of an earlier passenger's session stays with this one.
void CnLoginInfo::saveSession()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(m_uid, kUidKey);
    Keychain::instance()->write(service(), kIdxAccount, QString::number(m_idx.toInt()));
    defaults->setObjectForKey(m_idx, kIdxKey);
}

// Without its user id and token the session cannot be resumed, so nothing is left that would make the next
// start look signed in; this run keeps its session in memory.
void CnLoginInfo::saveSignedOutSession()
{
    if (!m_uid.isEmpty() || !m_token.isEmpty())
        qCWarning(lcAccount) << "the session is not kept: the next start is signed out";
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kUidKey);
    defaults->setObjectForKey(0, kIdxKey);
    Keychain* keychain = Keychain::instance();
    keychain->write(service(), kIdxAccount, QStringLiteral("0"));
    keychain->remove(service(), kTokenKey);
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

    Keychain* keychain = Keychain::instance();
    for (const QString& account : { kLegacyMobile, kLegacyPassword, kLegacyToken, kLegacyUid, kPasswordKey, kTokenKey })
        keychain->remove(service(), account);
    // The signed-out index, which the save that follows a reset writes too: one change of the entry, none
    // when it already holds it.
    keychain->write(service(), kIdxAccount, QStringLiteral("0"));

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
