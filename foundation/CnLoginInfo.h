#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace lantu {

// The account state of the process: who is signed in, the session, the passenger's profile values, the
// per-user settings and passenger record, and the ride request being prepared (orderInfo, see OrderInfo).
// Kept in the user defaults, the keychain (the account index and the secrets) and two property lists per
// passenger in the documents folder. Everyone reaches it through instance(); a test installs its own.
// Used on the main thread only, apart from instance().
//
// The keychain answers later, or not at all while a locked keyring waits on its prompt, and nobody waits for
// it: the session in memory is what the app uses. A stored session whose secrets the keychain could not give
// stays stored exactly as it is, for the next start, and this run starts signed out; only a new sign-in replaces
// it. The user id goes into the preferences only once the keychain holds its token.
class CnLoginInfo final
{
public:
    static constexpr const char* kKeychainService = "QuorvinTaxi2";
    // Posted through the notification centre, each at most once in a run, for the passenger to be told: the
    // stored session could not be read at start (this run starts signed out), or a sign-in could not be kept for
    // the next start.
    static inline const QString kSessionUnreadNotification = QStringLiteral("LantuStoredSessionUnread");
    static inline const QString kSessionNotKeptNotification = QStringLiteral("LantuSessionNotKept");
    // Posted at start, at most once, when the previous run ended while the keychain had still to take its
    // sign-in (its prompt open): that sign-in was not kept, and this run starts signed out.
    static inline const QString kEarlierSessionNotKeptNotification = QStringLiteral("LantuEarlierSessionNotKept");
    // Posted when a passenger is signed in with the session the keychain gave; kLateKey is true in its user info
    // when the keychain gave it only after this run had started signed out (the keyring was unlocked late).
    static inline const QString kStoredSessionReadNotification = QStringLiteral("LantuStoredSessionRead");
    static inline const QString kLateKey = QStringLiteral("late");

    CnLoginInfo();
    Q_DISABLE_COPY_MOVE(CnLoginInfo)

    static CnLoginInfo* instance();
    static void setInstance(CnLoginInfo* info);

    // Takes what the preferences hold at once; the stored session's secrets come when the keychain answers. Until
    // then nobody is signed in.
    void load();
    void save();
    void reset();
    void print() const { }

    bool isLoaded() const { return m_loaded; }
    // Runs `then` once loaded: at once when it is, otherwise later unless `context` is gone by then.
    void whenLoaded(QObject* context, std::function<void()> then);
    // The keychain did not give the stored session at start: it stays stored, untouched, until a sign-in of this
    // run replaces it.
    bool keepsUnreadSession() const { return m_stored == StoredSession::Unread; }
    // Whose session that is (empty when only older versions' items could not be read).
    QString unreadSessionUid() const { return keepsUnreadSession() ? m_unreadUid : QString(); }
    // The passenger began a sign-in of their own (asked for a code, or sent a sign-in). From then on a stored
    // session that the keychain gives, in time or late, is left for the next start: it neither signs this run in
    // nor is taken over the passenger's sign-in, which replaces it when it succeeds.
    void beginOwnSignIn();
    bool ownSignInBegun() const { return m_ownSignInBegun; }
    // This run is signed out while a stored session waits for the next start: what the preferences keep of a
    // passenger (the quick-call places among them) is that session's, and not to be shown.
    bool passengersDataSetAside() const { return keepsUnreadSession() && !isSignedIn(); }

    // A user id names files and keys, so only letters and digits are accepted.
    static bool isAcceptableUid(const QString& uid);
    // Switches the per-user settings; a uid that is not acceptable is refused and nothing changes.
    void setUid(const QString& uid);
    QString uid() const { return m_uid; }
    bool isSignedIn() const { return !m_uid.isEmpty(); }

    QString token() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }
    QString mobile() const { return m_mobile; }
    void setMobile(const QString& mobile) { m_mobile = mobile; }
    QString password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    // The account index: a number, or nothing.
    QVariant idx() const { return m_idx; }
    int idxValue() const { return m_idx.toInt(); }
    void setIdx(const QVariant& idx) { m_idx = idx; }
    QString deviceToken() const { return m_deviceToken; }
    void setDeviceToken(const QString& token) { m_deviceToken = token; }
    QString nick() const { return m_nick; }
    void setNick(const QString& nick) { m_nick = nick; }
    QString iconId() const { return m_iconId; }
    void setIconId(const QString& iconId) { m_iconId = iconId; }

    // The ride-request record; writers change it in place.
    QVariantMap& orderInfo() { return m_orderInfo; }
    const QVariantMap& orderInfo() const { return m_orderInfo; }
    void setOrderInfo(const QVariantMap& info) { m_orderInfo = info; }
    std::optional<QVariantMap>& personInfo() { return m_personInfo; }
    void setPersonInfo(const std::optional<QVariantMap>& info) { m_personInfo = info; }
    std::optional<QVariantMap>& settingInfo() { return m_settingInfo; }
    void setSettingInfo(const std::optional<QVariantMap>& info) { m_settingInfo = info; }

    QString audioFile() const { return m_audioFile; }
    void setAudioFile(const QString& path) { m_audioFile = path; }
    QString tmpName() const { return m_tmpName; }
    void setTmpName(const QString& name) { m_tmpName = name; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QVariant credit() const { return m_credit; }
    void setCredit(const QVariant& credit) { m_credit = credit; }
    QVariant taxiCount() const { return m_taxiCount; }
    void setTaxiCount(const QVariant& count) { m_taxiCount = count; }

    // The user-defaults key of a passenger's profile dictionary ("_UserProfile" when signed out).
    static QString profileKey(const QString& uid);
    static QString settingFilePath(const QString& uid);
    static QString personFilePath(const QString& uid);

private:
    // What this run knows of the session stored for the next start.
    enum class StoredSession {
        Known, // read at start, or replaced by this run
        Reading, // the keychain has not answered yet
        Unread, // the keychain could not give it
    };
    using Answers = QHash<QString, Keychain::Answer>;
    struct Session
    {
        QString uid;
        QString token;
        QVariant idx;
    };

    void loadSaved();
    void readStoredSession(const QString& uid, bool late);
    void storedSessionGiven(const QString& uid, const Answers& answers, bool late);
    void setStoredSessionAside(const QString& uid);
    static bool removalDue(const QString& account);
    bool anySecretUnavailable(const Answers& answers) const;
    void adoptSession(const QString& uid);
    void migrateFromKeychain(bool late);
    void legacyItemsRead(const Answers& answers, bool late);
    void removeLegacyItems();
    void tellStoredSessionRead(bool late);
    void keychainAnswersAgain();
    void watchKeychain();
    void takeUndecidedSession();
    void setSessionUndecided(const QString& uid);
    void finishLoading();
    void loadProfileValues();
    void readSecrets(const QStringList& accounts, std::function<void(const Answers&)> then);
    QString secretOrLeftover(const QString& account, const Keychain::Answer& answer);
    void dropLeftoverSecrets();
    void savePassword();
    void saveSession();
    void sessionStored(const Session& session);
    void sessionNotKept();
    void saveSignedOutSession();
    void forgetSecrets(const QStringList& accounts);
    void removeSecrets(const QStringList& accounts);
    void removeDueSecrets(const QStringList& beingWritten = {});
    void removeDueSecretsWithoutPrompt();
    static void removalAnswered(const QString& account, const Keychain::Answer& answer);
    static void setRemovalDue(const QString& account, bool due);
    void saveProfile();
    void savePerUserFiles();
    void moveUnreadableSettingsAside(const QString& path);
    void storeSecret(const QString& account, const QString& value);
    void storeSessionIndex(const QVariant& idx);
    void tellOnce(const QString& notification);

    QString m_uid;
    QString m_token;
    QString m_mobile;
    QString m_password;
    QVariant m_idx;
    QString m_deviceToken;
    QString m_nick;
    QString m_iconId;
    QVariantMap m_orderInfo;
    std::optional<QVariantMap> m_personInfo;
    std::optional<QVariantMap> m_settingInfo;
    QString m_audioFile;
    QString m_tmpName;
    QString m_title;
    QVariant m_credit;
    QVariant m_taxiCount;

    // The context of this object's keychain calls: no answer reaches an account state that is gone.
    QObject m_keychainContext;
    bool m_loaded = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_loadedWaiters;
    StoredSession m_stored = StoredSession::Known;
    QString m_unreadUid;
    // Whether the keychain may hold this installation's secrets; while it cannot, signing out asks it nothing.
    bool m_keychainMayHoldSecrets = false;
    // Counts the saves of a session, so that only the latest one's answer stores its user id.
    quint64 m_sessionSaves = 0;
    // The keychain did not take the session of this run's sign-in: the next start would be signed out.
    bool m_sessionNotKept = false;
    bool m_watchingKeychain = false;
    bool m_ownSignInBegun = false;
    QStringList m_told;
};

} // namespace lantu
