#pragma once

#include "foundation/SessionLife.h"
#include "platform/Keychain.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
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
// it: the session in memory is what the app uses. What happens to the session (the keychain's answers, the
// passenger's sign-ins and sign-out, the exit) goes through the session's life (SessionLife), whose step
// decides; this class keeps the values and carries the steps out. A stored session whose secrets the keychain
// could not give stays stored exactly as it is, for the next start, and this run starts signed out; only a new
// sign-in replaces it. The user id goes into the preferences only once the keychain holds its token. The writes of
// a step are ordered so that a run killed after any one of them leaves what the next start finishes right: the
// intent on disk first (a removal due, a sign-in undecided), its undoing last.
class CnLoginInfo final
{
public:
    static constexpr const char* kKeychainService = "QuorvinTaxi2";
    // Posted through the notification centre, each at most once in a run, for the passenger to be told: the
    // stored session could not be read at start (this run starts signed out), a sign-in could not be kept for
    // the next start, and that the keychain took it after all.
    static inline const QString kSessionUnreadNotification = QStringLiteral("LantuStoredSessionUnread");
    static inline const QString kSessionNotKeptNotification = QStringLiteral("LantuSessionNotKept");
    static inline const QString kSessionKeptAfterAllNotification = QStringLiteral("LantuSessionKeptAfterAll");
    // Posted at start, at most once, when the previous run ended while the keychain had still to take its
    // sign-in (its prompt open), or before the passenger had been shown that it was not kept: that sign-in was not
    // kept, and this run starts signed out.
    static inline const QString kEarlierSessionNotKeptNotification = QStringLiteral("LantuEarlierSessionNotKept");
    // Posted when a passenger is signed in with the session the keychain gave; kLateKey is true in its user info
    // when this run had started signed out before (the keyring unlocked late, or the passenger's own sign-in
    // given up).
    static inline const QString kSignedInWithStoredSessionNotification = QStringLiteral("LantuStoredSessionRead");
    static inline const QString kLateKey = QStringLiteral("late");
    // Posted each time who is signed in, or whose stored session waits for the next start, has changed, once the
    // run knows: kSignedInKey is the signed-in passenger's user id (empty when nobody is), kKeptKey the user id of
    // a stored session this run leaves for the next start (empty when none waits). Not posted while the stored
    // session is still being read.
    static inline const QString kPassengerChangedNotification = QStringLiteral("LantuPassengerChanged");
    static inline const QString kSignedInKey = QStringLiteral("signedIn");
    static inline const QString kKeptKey = QStringLiteral("kept");

    // How a passenger's own sign-in ended without signing in.
    enum class SignInEnd {
        GivenUp, // its screen closed
        Failed, // a sign-in sent where no code had been asked failed
    };

    CnLoginInfo();
    Q_DISABLE_COPY_MOVE(CnLoginInfo)

    static CnLoginInfo* instance();
    static void setInstance(CnLoginInfo* info);

    // A session a sign-in of this run gave: a user id of letters and digits, its token, its account index, and the
    // password it was made with (empty when none).
    struct NewSession
    {
        QString uid;
        QString token;
        QVariant idx;
        QString password;
    };

    // Takes what the preferences hold at once; the stored session's secrets come when the keychain answers. Until
    // then nobody is signed in.
    void load();
    // The passenger's own sign-in succeeded: its session replaces whatever was signed in or stored, and is saved with
    // the profile values set before. A session without an acceptable user id or a token changes nothing: false.
    bool signInSucceeded(const NewSession& session);
    // Saves the values; the signed-in passenger's session is stored again (a new token, say), and half a session (a
    // user id without its token, or a token alone) ends it, as a sign-out does. Never signs anybody in.
    void save();
    void reset();
    void print() const { }
    // The app is closing: the keychain's writes and removals on their way are waited for, at most `bound`.
    void exit(std::chrono::milliseconds bound);
    // The passenger has been shown what a notification of this account state told (its text on the window). Told
    // means shown: a sign-in not kept stays marked for the next start to tell until then, so that a run ended
    // before (killed before its first frame) leaves it told again.
    void noticeShown(const QString& notification);

    bool isLoaded() const { return m_loaded; }
    // Runs `then` once loaded: at once when it is, otherwise later unless `context` is gone by then.
    void whenLoaded(QObject* context, std::function<void()> then);
    SessionLife::State sessionState() const { return m_life; }
    // Changes each time a session begins or ends in this run (a sign-in, the stored session taken, a sign-out), so
    // that an answer asked for one session is known for it when it comes back.
    quint64 sessionSerial() const { return m_sessionSerial; }
    // The user id the preferences keep for the next start to resume (empty when none is kept).
    static QString storedSessionUid();
    // The passenger began a sign-in of their own (asked for a code, or sent a sign-in); the ticket names it until
    // it ends. While one is under way, a stored session the keychain gives is held and signs nobody in; when the
    // last one ends without signing in, the stored session is used as if nothing had begun. A sign-in that succeeds
    // ends them all. Tickets of another account state, or ended already, are ignored.
    quint64 beginSignIn();
    void endSignIn(quint64 ticket, SignInEnd end);
    bool isSignInUnderWay(quint64 ticket) const { return m_signInsUnderWay.contains(ticket); }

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
    using Answers = QHash<QString, Keychain::Answer>;
    using Event = SessionLife::Event;
    // A session as the keychain gave it: the stored one, with the keychain's answers it was read from, or the items
    // of an older version.
    struct GivenSession
    {
        QString uid;
        QString token;
        QVariant idx;
        QString password;
        Answers answers;
        bool older = false;
        QString mobile;
        QString deviceToken;
    };
    struct Passengers
    {
        QString signedIn;
        QString kept;
        bool operator==(const Passengers&) const = default;
    };

    // The steps of the session's life, carried out (CnLoginInfo_Life.cpp).
    void handle(Event event, const std::optional<GivenSession>& given = std::nullopt);
    bool useStoredSession(SessionLife::Stored use, const std::optional<GivenSession>& given);
    void takeSession(const GivenSession& session);
    void takeOlderValues(const std::optional<GivenSession>& given);
    void carryOut(SessionLife::Asks asks);
    void tell(SessionLife::Tell tell, bool late);
    void tellPassengerChanged();
    void tellOnce(const QString& notification);
    void dropMarkOnceShown(const QString& notification);

    void loadSaved();
    void finishLoading();
    void loadProfileValues();
    void saveValues();
    void saveProfile();
    void savePerUserFiles();
    void moveUnreadableSettingsAside(const QString& path);

    // Reading the keychain (CnLoginInfo_Keychain.cpp).
    void readStoredSession();
    void storedSessionAnswered(const Answers& answers);
    void handleGivenSession(const GivenSession& session, Event given, Event none);
    static bool removalDue(const QString& account);
    bool anySecretUnavailable(const Answers& answers) const;
    void migrateFromKeychain();
    void olderItemsAnswered(const Answers& answers);
    void keychainAnswersAgain();
    void watchKeychain();
    void readSecrets(const QStringList& accounts, std::function<void(const Answers&)> then);
    static QString secretOrLeftover(const QString& account, const Keychain::Answer& answer);
    void moveLeftoverSecrets(const GivenSession& session);
    void moveLeftoverSecret(const QString& account, const Keychain::Answer& answer);
    void dropLeftoverSecrets();

    // Keeping and removing (CnLoginInfo_KeychainKept.cpp).
    void takeUndecidedSession();
    void setSessionUndecided(const QString& uid);
    void storeSession();
    void savePassword();
    void sessionStored(const QString& uid, const QVariant& idx);
    void sessionNotKept();
    void removeLegacyItems();
    void removeSession();
    void forgetSecrets(const QStringList& accounts);
    void removeSecrets(const QStringList& accounts);
    void removeDueSecrets(const QStringList& beingWritten = {});
    void removeDueSecretsWithoutPrompt();
    static void removalAnswered(const QString& account, const Keychain::Answer& answer);
    static void setRemovalDue(const QString& account, bool due);
    void storeSecret(const QString& account, const QString& value);
    void storeSessionIndex(const QVariant& idx);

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
    SessionLife::State m_life;
    quint64 m_sessionSerial = 0;
    // The user id of the stored session while this run reads it or leaves it for the next start (empty for the items
    // of older versions).
    QString m_storedUid;
    // The stored session the keychain gave while the passenger's own sign-in was under way; it goes with the state
    // that holds it.
    std::optional<GivenSession> m_held;
    QSet<quint64> m_signInsUnderWay;
    std::optional<Passengers> m_passengersTold;
    // Whether the keychain may hold this installation's secrets; while it cannot, signing out asks it nothing.
    bool m_keychainMayHoldSecrets = false;
    // Counts the token writes handed to the keychain (and the removals that end them), so that only the latest
    // write's answer stores its user id.
    quint64 m_tokenWrites = 0;
    bool m_watchingKeychain = false;
    QStringList m_told;
    QStringList m_shown;
    // The notification whose showing drops the mark of a sign-in undecided that it tells of (empty when no mark waits
    // for one): a mark written since is another sign-in's, and stays.
    QString m_markGoesWhenShown;
    std::chrono::milliseconds m_exitBound { 0 };
};

} // namespace lantu
