#pragma once

#include <QString>
#include <QVariantMap>

namespace lantu {

class TestEnvironment;

// The passenger the targets that keep files start from: signed in at an earlier start, with a record, a number
// that pre-fills the sign-in and one contact invited. Class operations only.
class SignedInPassenger final
{
public:
    static inline const QString kUid = QStringLiteral("1001");
    static inline const QString kToken = QStringLiteral("token-1001");
    static inline const QString kMobile = QStringLiteral("13800138000");
    static constexpr qint32 kInvitedContact = 7;
    // Where the account keeps the user id, its index and the token (the keychain's account of the token is the
    // older builds' preference key).
    static inline const QString kUidKey = QStringLiteral("qelt_uid");
    static inline const QString kIdxKey = QStringLiteral("qelt_idx");
    static inline const QString kTokenAccount = QStringLiteral("qelt_token");

    // Signs the passenger in over the environment's files, then starts again over them as the next start of the
    // app would, with the account loaded.
    static void signIn(TestEnvironment& env);
    // The invited contacts as the preferences keep them.
    static QVariantMap invited();

private:
    SignedInPassenger() = delete;
};

} // namespace lantu
