#pragma once

#include "platform/KitStandIn.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace lantu {

// The stand-in for the wallet's payment client. The wallet returns a payment's result by a URL whose query,
// with percent escapes replaced, is a JSON object: "memo" holds "ResultStatus" (the status code), "memo"
// (the status message) and "result" (the result text, "&"-separated key="value" items among which
// "sign_type" and "sign"). The stand-in reads that into its result object; the values are never logged.
class WalletClient final : public KitStandIn
{
public:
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

    static WalletClient* instance();
    static void setInstance(WalletClient* kit);
};

} // namespace lantu
