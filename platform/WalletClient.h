#pragma once

#include "platform/KitStandIn.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace lantu {

// The stand-in for the wallet's payment client. The wallet returns a payment's result by a URL whose query,
// with percent escapes replaced, is a JSON object: "memo" holds "ResultStatus" (the status code), "memo"
// (the status message) and "result" (the result text, "&"-separated key="value" items among which
// "sign_type" and "sign"). The stand-in reads that into its result object; the values are never logged.
// Which wallets the system can open is the setting "wallet/installed" ("both", the default; "older";
// "none"). Paying hands the order text to the payment gateway the app gave it; the gateway's answer is the
// wallet's return URL, which goes to the app's return handler as the wallet's own return would.
class WalletClient final : public KitStandIn
{
public:
    static inline const QString kInstalledKey = QStringLiteral("wallet/installed");
    static inline const QString kNewerScheme = QStringLiteral("alipay");
    static inline const QString kOlderScheme = QStringLiteral("safepay");
    // What pay() answers: the wallet is missing, the order's signature is wrong, or the wallet took over.
    enum PayAnswer { TookOver = 0, NotInstalled = 1, SignatureError = 2 };

    struct PayResult
    {
        QString statusCode;
        QString statusMessage;
        QString resultString;
        QString signType;
        QString signString;

        // {"statusCode", "statusMessage", "resultString", "signType", "signString"}
        QVariantMap toMap() const;
    };

    WalletClient()
        : KitStandIn("wallet")
    {
    }
    Q_DISABLE_COPY_MOVE(WalletClient)

    // A URL without such a query gives an empty result.
    PayResult payResultFromUrl(const QUrl& url);
    // The value of a key="value" item of a result text; empty without one.
    static QString resultItem(const QString& resultString, const QString& key);

    // Whether the system would open a wallet URL ("alipay://…" the newer, "safepay://…" the older wallet).
    bool canOpenUrl(const QUrl& url);
    // The gateway the orders go to (empty: no wallet to pay with) and where its return URLs go.
    void setGateway(const QUrl& gateway) { m_gateway = gateway; }
    void setReturnHandler(std::function<void(const QString&)> handler) { m_returnHandler = std::move(handler); }
    // Hands the signed order text to the wallet, to return by the URL scheme.
    PayAnswer pay(const QString& orderText, const QString& scheme);

    static WalletClient* instance();
    static void setInstance(WalletClient* kit);

    // The gateway's answer when it is a URL of the scheme.
    static std::optional<QString> returnUrl(const QByteArray& body, const QString& scheme);

private:
    QUrl m_gateway;
    std::function<void(const QString&)> m_returnHandler;
};

} // namespace lantu
