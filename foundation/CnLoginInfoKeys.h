#pragma once

#include "foundation/CnLoginInfo.h"
#include "platform/Localization.h"

#include <QString>
#include <QStringList>

namespace lantu {

// Where the account state keeps itself: the preferences' keys and the keychain's service and accounts, the
// items of older versions among them. For the account state's own files.
class CnLoginInfoKeys final
{
public:
    static inline const QString kMobileKey = QStringLiteral("qelt_mobile");
    static inline const QString kPasswordKey = QStringLiteral("qelt_password");
    static inline const QString kTokenKey = QStringLiteral("qelt_token");
    static inline const QString kUidKey = QStringLiteral("qelt_uid");
    static inline const QString kIdxKey = QStringLiteral("qelt_idx");
    static inline const QString kDeviceTokenKey = QStringLiteral("qelt_devtoken");
    static inline const QString kFirstLoadKey = QStringLiteral("first_load");
    // The keychain's accounts whose removal it could not carry out yet (it was locked or missing): they hold
    // secrets of a passenger who left, and go when the keychain answers again.
    static inline const QString kRemovalsDueKey = QStringLiteral("keychain_removals_due");
    // The user id of a sign-in whose token the keychain had not taken yet, while it waits for the answer.
    static inline const QString kSessionUndecidedKey = QStringLiteral("keychain_session_undecided");

    // Accounts of the keychain items written by older versions; they are read once and deleted.
    static inline const QString kLegacyMobile = QStringLiteral("mobile");
    static inline const QString kLegacyPassword = QStringLiteral("password");
    static inline const QString kLegacyToken = QStringLiteral("token");
    static inline const QString kLegacyUid = QStringLiteral("uid");
    static inline const QString kLegacyDeviceToken = QStringLiteral("devicetoken");
    static inline const QString kIdxAccount = QStringLiteral("idx");

    static QString service() { return QString::fromLatin1(CnLoginInfo::kKeychainService); }
    // The secrets of a stored session.
    static QStringList sessionSecrets() { return { kTokenKey, kIdxAccount, kPasswordKey }; }
    // The items older versions kept beside "idx", which is the account index of today's versions too.
    static QStringList olderItems()
    {
        return { kLegacyMobile, kLegacyPassword, kLegacyToken, kLegacyUid, kLegacyDeviceToken };
    }
    // What a session that ended leaves nothing of in the keychain: its secrets, and the items older versions kept.
    static QStringList endedSessionItems() { return olderItems() + sessionSecrets(); }
    static QString defaultTitle() { return Localization::text("普通用户"); }

private:
    CnLoginInfoKeys() = delete;
};

} // namespace lantu
