#pragma once

#include <QString>

namespace lantu {

// The names of the app-wide notifications that the application core observes or posts, written once.
class AppNotifications final
{
public:
    static inline const QString kLoginOk = QStringLiteral("VaRidoLoginOk");
    static inline const QString kLogout = QStringLiteral("VaRidoLogout");
    static inline const QString kAutoLoginFailed = QStringLiteral("VaRidoAutoLoginFailed");
    static inline const QString kAccountFreeze = QStringLiteral("VaRidoAccountFreeze");
    static inline const QString kInvalidToken = QStringLiteral("VaRidoInvalidToken");
    static inline const QString kOrderExpired = QStringLiteral("CnOrderExpired");
    static inline const QString kOrderCanceled = QStringLiteral("CnOrderCanceled");
    static inline const QString kOrderFinished = QStringLiteral("CnOrderFinished");
    static inline const QString kOrderHang = QStringLiteral("CnOrderHang");
    static inline const QString kReceiveDriverCome = QStringLiteral("CnReceiveDriverCome");
    static inline const QString kTCPDataReceived = QStringLiteral("CnTCPDataReceived");
    static inline const QString kReceiveOrderExpire = QStringLiteral("CnReceiveOrderExpire");

private:
    AppNotifications() = delete;
};

} // namespace lantu
