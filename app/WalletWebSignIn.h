#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace lantu {

// The rules of the wallet's web sign-in: the address of the wallet gateway's sign-in page made from the
// service's parameters (command 10034), how the page that the gateway returns to is recognised, and how the
// wallet token and user id are read from its HTML. Class operations only.
class WalletWebSignIn final
{
public:
    // The deployment setting that holds the gateway's address up to "gateway.do" (with its closing "/").
    static inline const QString kGatewayKey = QStringLiteral("wallet/gateway");
    static inline const QString kTokenKey = QStringLiteral("login_token");
    static inline const QString kUserIdKey = QStringLiteral("user_id");

    // The setting, by default the local test service's wallet pages.
    static QString gatewayBase();
    // The gateway page for a 10034 result ("signtype", "service", "partnerid", "returnurl", "returnfurl",
    // "sign"), its query in this order. The two return addresses are escaped as query values; the sign is
    // escaped in full, as the gateway checks it.
    static QString gatewayAddress(const QString& base, const QVariantMap& param);
    // UTF-8 percent escapes of everything but letters, digits and "-._~".
    static QString escape(const QString& value);
    // Whether a loaded page is the return page: same scheme, host and port as the return address, and a
    // path that begins with its path. An empty or unusable return address matches nothing.
    static bool isReturnPage(const QUrl& page, const QString& returnUrl);
    // The text after the first occurrence of the key (case-sensitive), less the one character that follows
    // the key, up to the next ";" at or after the key; empty without the key or without a later ";".
    static QString valueForKey(const QString& html, const QString& key);

private:
    WalletWebSignIn() = delete;
};

} // namespace lantu
