#pragma once

#include <QString>

namespace lantu {

// The names of the app-wide notifications that the application core and the screens observe or post,
// written once.
class AppNotifications final
{
public:
    static inline const QString kLoginOk = QStringLiteral("VaRidoLoginOk");
    static inline const QString kLogout = QStringLiteral("VaRidoLogout");
    static inline const QString kAutoLoginFailed = QStringLiteral("VaRidoAutoLoginFailed");
    static inline const QString kAccountFreeze = QStringLiteral("VaRidoAccountFreeze");
    static inline const QString kInvalidToken = QStringLiteral("VaRidoInvalidToken");
    // Posted by the silent sign-in when the keychain did not give the stored session: this run starts signed
    // out, and everything stored for the passenger stays for the next start.
    static inline const QString kStartSignedOut = QStringLiteral("LantuStartSignedOut");
    // Posted by the silent sign-in: the service has a notice for the passenger ("info"), or the passenger
    // has no nickname yet.
    static inline const QString kAccountInfo = QStringLiteral("VaRidoAccountInfo");
    static inline const QString kNameNotSet = QStringLiteral("VaRidoNameNotSet");
    // A newer version is offered (the application object keeps its number, address and notes).
    static inline const QString kHasUpdate = QStringLiteral("VaRidoHasUpdate");

    static inline const QString kNameSet = QStringLiteral("VaRidoNameSet");
    static inline const QString kQuickLoginResult = QStringLiteral("CnQucikLoginResult");
    static inline const QString kPayResult = QStringLiteral("CnPayResult");
    // User information: "newlogin" of VaRidoLoginOk marks a passenger who has just registered (any value);
    // CnQucikLoginResult carries the wallet's URL, CnPayResult the payment client's result.
    static inline const QString kNewLoginKey = QStringLiteral("newlogin");
    static inline const QString kAliLoginResultKey = QStringLiteral("AliLoginResult");
    static inline const QString kPayResultKey = QStringLiteral("PayResult");
    static inline const QString kInfoKey = QStringLiteral("info");
    // A share through the messenger ended: "ShareResult" is the messenger's error code (0 for success).
    static inline const QString kWeixinShare = QStringLiteral("CnWeixinShare");
    static inline const QString kShareResultKey = QStringLiteral("ShareResult");

    static inline const QString kOrderExpired = QStringLiteral("CnOrderExpired");
    static inline const QString kOrderCanceled = QStringLiteral("CnOrderCanceled");
    static inline const QString kOrderFinished = QStringLiteral("CnOrderFinished");
    static inline const QString kOrderHang = QStringLiteral("CnOrderHang");
    // Posted by the rating screen when a rating is done; its details are those of the rated ride.
    static inline const QString kCommentFinished = QStringLiteral("CnCommentFinished");
    static inline const QString kReceiveDriverCome = QStringLiteral("CnReceiveDriverCome");
    static inline const QString kTCPDataReceived = QStringLiteral("CnTCPDataReceived");
    static inline const QString kReceiveOrderExpire = QStringLiteral("CnReceiveOrderExpire");

private:
    AppNotifications() = delete;
};

} // namespace lantu
