#pragma once

#include <QString>

namespace lantu {

// Where a URL by which another application returns to this one goes, by its scheme (the text before the
// first "://") and, for the wallet, by the application that sent it:
//   "QeltAliCall"   a wallet sign-in, only from the wallet app
//   "QeltAliLogin"  a wallet quick sign-in result, from anyone
//   "QeltAliPay"    a payment result, only from the wallet's payment client or the wallet app
//   the messenger's application identifier, and "sina." with the share kit's key: their kits, from anyone
// Anything else goes nowhere. Schemes compare without regard to case, as URLs treat them (the desktop's
// URLs carry them in lower case); a source that names no application is no wallet. Class operations only.
class UrlCallbackRoute final
{
public:
    enum class Route { Ignore, WalletSignIn, QuickSignInResult, PaymentResult, Messenger, ShareKit };

    static inline const QString kWalletSignInScheme = QStringLiteral("QeltAliCall");
    static inline const QString kQuickSignInScheme = QStringLiteral("QeltAliLogin");
    static inline const QString kPaymentScheme = QStringLiteral("QeltAliPay");
    static inline const QString kWalletApp = QStringLiteral("com.alipay.iphoneclient");
    static inline const QString kPaymentApp = QStringLiteral("com.alipay.safepayclient");

    // "sina." and the key.
    static QString shareKitScheme(const QString& shareKey);
    static Route routeFor(
        const QString& urlText, const QString& source, const QString& messengerScheme, const QString& shareScheme);

private:
    UrlCallbackRoute() = delete;
};

} // namespace lantu
