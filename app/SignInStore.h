#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace lantu {

// What a sign-in keeps: the session of a sign-in reply (the account state, saved), the mobile number of the
// last sign-in (it pre-fills the sign-in screen; the key says "name" but holds the number), the region the
// passenger signs in from, and the wallet user id of the last quick sign-in result. Class operations
// only; main thread.
class SignInStore final
{
public:
    static inline const QString kLastMobileKey = QStringLiteral("qelt_last_name");
    static inline const QString kCountryNameKey = QStringLiteral("currentCountryName");
    static inline const QString kCountryCodeKey = QStringLiteral("currentCountryCode");
    static inline const QString kAliPayLoginUserIdKey = QStringLiteral("AliPayLoginUserId");
    static inline const QString kDefaultCountryCode = QStringLiteral("86");

    struct Region
    {
        QString name;
        QString code;
    };

    // A sign-in result carries a usable account only with an acceptable "pid" (CnLoginInfo::isAcceptableUid) and
    // a "token" that is not empty; any other result must change nothing.
    static bool isUsableAccount(const QVariantMap& result);
    // A sign-in result ("pid", "idx", "token" and the passenger record "passengerinfo") is a sign-in that
    // succeeded: its session becomes the signed-in account, without a password, and is saved; a record without
    // "countrycode" gets "86". A result without a usable account changes nothing and gives false.
    static bool storeSession(const QVariantMap& result);
    // A token check's result may leave the account as it is or renew its token, but one that names an account
    // must name the signed-in one whole: a "pid" only with a usable account (isUsableAccount) that is the signed-in
    // passenger's, a "token" never empty. Else a check would switch passengers, or pair a "pid" with another
    // passenger's token.
    static bool isUsableRefresh(const QVariantMap& result);
    // A token check's result refreshes the signed-in account: "idx", "token" and the record's "title",
    // "credit" and "taxicount" only where present, the record itself ("countrycode" "86" when empty) always;
    // then it is saved. A result that is no usable refresh changes nothing and gives false.
    static bool refreshSession(const QVariantMap& result);
    // A reply's passenger record ("passengerinfo") as the account keeps it, with "countrycode" "86" when empty.
    // One the account's files could not hold (nested deeper than they are read) is refused where it comes in and
    // counts as none, so the rest of the sign-in is kept.
    static QVariantMap passengerRecordOf(const QVariantMap& result);
    // A reply's account index ("idx"), or nothing when it has none or one the preferences could not hold.
    static std::optional<QVariant> accountIndexOf(const QVariantMap& result);
    static QString lastMobile();
    // The account's mobile number becomes the last one.
    static void rememberLastMobile();
    // The stored region; a missing or empty name or code is first stored as the mainland's.
    static Region loadRegion();
    static void saveRegion(const Region& region);
    static void setAliLoginUserId(const QString& userId);
    // A reply's value as text: a text as it is, a whole number in decimals, anything else empty.
    static QString textOf(const QVariant& value);

private:
    SignInStore() = delete;
};

} // namespace lantu
