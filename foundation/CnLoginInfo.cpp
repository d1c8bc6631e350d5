/*
 * Keeps the account values across starts and switches the per-user files as the passenger changes.
 * load begins a run: it forgets what an earlier run finished and told, starts watching the
 * keychain, takes any undecided sign-in, reads the preferences unless this is a first start, and
 * hands the outcome to the session's life through handle. Callers queued through whenLoaded run
 * when finishLoading is called. setUid writes the previous passenger's settings before reading or
 * creating the new one's, and saveValues writes the preferences, the profile dictionary and both
 * property lists.
 */
#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/AppPaths.h"
#include "platform/DamagedFile.h"
#include "platform/InstanceSlot.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace lantu {

namespace {

using Keys = CnLoginInfoKeys;

InstanceSlot<CnLoginInfo>& slot()
{
    // A function-local static, so the slot is built on the first call and its initialisation is
    // thread-safe under C++11.
    static InstanceSlot<CnLoginInfo> instance(SharedServices::Tier::Account);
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
    // The + makes an empty uid fail, so a caller that accepts an empty uid (sign-out) has to check
    // for it separately, as setUid does.
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[A-Za-z0-9]+$"));
    return lettersAndDigits.match(uid).hasMatch();
}

QString CnLoginInfo::profileKey(const QString& uid)
{
    // For example "ab12" gives "ab12_UserProfile", and an empty uid gives "_UserProfile".
    return uid + QStringLiteral("_UserProfile");
}

QString CnLoginInfo::settingFilePath(const QString& uid)
{
    // For example "ab12" gives the documents folder followed by "/setting_ab12.plist".
    return AppPaths::documents() + QStringLiteral("/setting_%1.plist").arg(uid);
}

QString CnLoginInfo::personFilePath(const QString& uid)
{
    return AppPaths::documents() + QStringLiteral("/persion_%1.plist").arg(uid);
}

// A start of its own, whatever came before: what an earlier one finished and told counts no more. A first start reads
// the items older versions left, as a later one reads the session the preferences name.
void CnLoginInfo::load()
{
    // Set false first so that whenLoaded calls made from here on are queued until finishLoading.
    m_loaded = false;
    m_passengersTold.reset();
    watchKeychain();
    takeUndecidedSession();
    // A first start is recognised only by kFirstLoadKey being absent from the preferences.
    const bool firstStart = !UserDefaults::standardUserDefaults()->contains(Keys::kFirstLoadKey);
    if (firstStart)
        m_storedUid.clear();
    else
        loadSaved();
    // A first start counts as stored even though m_storedUid was just cleared; an empty stored uid
    // makes readStoredSession read the older versions' items instead.
    const bool sessionStored = firstStart || !m_storedUid.isEmpty();
    handle(sessionStored ? Event::StartWithSessionStored : Event::StartWithNothingStored);
}

void CnLoginInfo::whenLoaded(QObject* context, std::function<void()> then)
{
    // When already loaded, `then` runs synchronously inside this call.
    if (m_loaded)
        then();
    else
        m_loadedWaiters.emplace_back(context, std::move(then));
}

void CnLoginInfo::finishLoading()
{
    m_loaded = true;
    // The list is emptied before any callback runs, so a waiter that calls whenLoaded again
    // (m_loaded is now true) runs at once instead of being appended to the list being walked.
    const auto waiters = std::exchange(m_loadedWaiters, {});
    for (const auto& [context, then] : waiters) {
        // A QPointer becomes null once its object is destroyed, so waiters whose context is gone
        // are dropped without running.
        if (context)
            then();
    }
}

void CnLoginInfo::loadProfileValues()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = profileKey(m_uid);
    if (defaults->contains(key)) {
        const QVariantMap profile = defaults->dictionaryForKey(key);
        m_title = profile.value(QStringLiteral("title")).toString();
        // A key missing from the dictionary gives an invalid QVariant, which saveProfile later
        // leaves unwritten.
        m_credit = profile.value(QStringLiteral("credit"));
        m_taxiCount = profile.value(QStringLiteral("taxicount"));
        return;
    }
    m_title = Keys::defaultTitle();
    m_credit = 0;
    m_taxiCount = 0;
}

bool CnLoginInfo::signInSucceeded(const NewSession& session)
{
    // Checked before anything changes, so a refused session leaves the uid, the token and the
    // settings untouched.
    if (!isAcceptableUid(session.uid) || session.token.isEmpty()) {
        qCWarning(lcAccount) << "a sign-in without a whole session signs nobody in";
        return false;
    }
    setUid(session.uid);
    m_token = session.token;
    m_idx = session.idx;
    m_password = session.password;
    handle(Event::SignInSucceeded);
    saveValues();
    return true;
}

// Half a session (a user id without its token, or a token without its user id) cannot be resumed.
void CnLoginInfo::save()
{
    saveValues();
    // Signed out: only the values are written, and the life gets no event.
    if (!SessionLife::isSignedIn(m_life))
        return;
    if (m_uid.isEmpty() || m_token.isEmpty()) {
        qCWarning(lcAccount) << "half a session is not kept: the next start is signed out";
        handle(Event::SignOut);
        return;
    }
    handle(Event::SessionSaved);
}

void CnLoginInfo::saveValues()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // Empty values are skipped, so an earlier stored mobile or device token survives.
    if (!m_mobile.isEmpty())
        defaults->setObjectForKey(m_mobile, Keys::kMobileKey);
    if (!m_deviceToken.isEmpty())
        defaults->setObjectForKey(m_deviceToken, Keys::kDeviceTokenKey);
    saveProfile();
    savePerUserFiles();
}

void CnLoginInfo::saveProfile()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = profileKey(m_uid);
    QVariantMap profile;
    // The stored dictionary is the base, so keys this class never sets (levelts, creditts and the
    // update flags) are kept.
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
            { QStringLiteral("title"), Keys::defaultTitle() },
        };
    }
    // An empty title or an invalid credit or count leaves the stored entry as it was; after reset,
    // the cleared values therefore leave the profile unchanged.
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
    // Without a uid there is no file name to write to.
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
    // Called first, so the outgoing passenger's settings are written to their own file before the
    // uid is cleared.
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
    handle(Event::SignOut);
}

void CnLoginInfo::setUid(const QString& uid)
{
    // An empty uid is allowed and means signed out; a non-empty one must pass isAcceptableUid.
    if (!uid.isEmpty() && !isAcceptableUid(uid)) {
        qCWarning(lcAccount) << "refused a user id that is not letters and digits:" << uid;
        return;
    }
    // Only a change to a different passenger flushes and drops the settings; setting the same uid
    // again keeps the map in memory.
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
    // An unreadable file is moved aside before the default settings are written over its path.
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
    // An empty result from moveAside is read here as the file not having been moved.
    if (movedTo.isEmpty())
        qCWarning(lcAccount) << "settings file unreadable and not moved aside, starting from the defaults:" << path;
    else
        qCWarning(lcAccount) << "settings file unreadable, starting from the defaults; it was moved to" << movedTo;
}

} // namespace lantu
