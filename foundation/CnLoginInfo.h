#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The account state of the process: who is signed in, the session, the passenger's profile values, the
// per-user settings and passenger record, and the ride request being prepared (orderInfo, see OrderInfo).
// Kept in the user defaults, the keychain (the account index and the secrets) and two property lists per
// passenger in the documents folder. Everyone reaches it through instance(); a test installs its own.
// Used on the main thread only, apart from instance().
class CnLoginInfo final
{
public:
    static constexpr const char* kKeychainService = "QuorvinTaxi2";

    CnLoginInfo();
    Q_DISABLE_COPY_MOVE(CnLoginInfo)

    static CnLoginInfo* instance();
    static void setInstance(CnLoginInfo* info);

    void load();
    void save();
    void reset();
    void print() const { }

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
    void loadSaved();
    void adoptSession(const QString& uid);
    void migrateFromKeychain();
    void loadProfileValues();
    void savePassword();
    void saveSession();
    void saveSignedOutSession();
    void saveProfile();
    void savePerUserFiles();
    void moveUnreadableSettingsAside(const QString& path);
    QString readSecret(const QString& account);
    bool storeSecret(const QString& account, const QString& value);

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
};

} // namespace lantu
