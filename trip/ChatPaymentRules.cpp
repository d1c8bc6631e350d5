#include "trip/ChatPaymentRules.h"

#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/WalletClient.h"

#include <QStringList>

namespace lantu {

namespace {

QString part(const QString& name, const QString& value)
{
    return QStringLiteral("%1=\"%2\"").arg(name, value);
}

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

} // namespace

QUrl ChatPaymentRules::walletStorePage()
{
    return QUrl(AppSettings::value(kStorePageKey,
        QStringLiteral("http://%1:%2/wallet/install.htm").arg(ServiceSettings::apiHost(), ServiceSettings::apiPort())));
}

std::optional<int> ChatPaymentRules::channel(bool newerWallet, bool olderWallet)
{
    if (newerWallet)
        return 1;
    if (olderWallet)
        return 0;
    return std::nullopt;
}

std::optional<QString> ChatPaymentRules::orderText(const QVariantMap& order, const QString& amount, int channel)
{
    const QString tradeNo = text(order, "tno");
    const QString sign = text(order, "sign");
    if (tradeNo.isEmpty() || sign.isEmpty())
        return std::nullopt;
    QStringList parts = { part(QStringLiteral("partner"), text(order, "partnerid")),
        part(QStringLiteral("seller"), text(order, "paccount")), part(QStringLiteral("out_trade_no"), tradeNo),
        part(QStringLiteral("subject"), text(order, "subject")), part(QStringLiteral("body"), text(order, "body")),
        part(QStringLiteral("total_fee"), amount), part(QStringLiteral("notify_url"), text(order, "notifyurl")) };
    const QString token = text(order, "extern_token");
    if (channel == 1 && !token.isEmpty())
        parts.append(part(QStringLiteral("extern_token"), token));
    parts.append(part(QStringLiteral("sign"), sign));
    parts.append(part(QStringLiteral("sign_type"), text(order, "signtype")));
    return parts.join(QLatin1Char('&'));
}

// Any program may open the return scheme, and every open conversation hears the result: only the trade
// this screen handed to the wallet counts.
ChatPaymentRules::Outcome ChatPaymentRules::outcome(const QString& pendingTradeNo, const QVariantMap& payResult)
{
    if (pendingTradeNo.isEmpty())
        return Outcome::Ignore;
    if (text(payResult, "statusCode") != kSuccessStatus)
        return Outcome::ShowStatus;
    const QString tradeNo = WalletClient::resultItem(text(payResult, "resultString"), QStringLiteral("out_trade_no"));
    return tradeNo == pendingTradeNo ? Outcome::Confirm : Outcome::Ignore;
}

QString ChatPaymentRules::confirmationText(const QVariantMap& payResult)
{
    return text(payResult, "resultString")
        + QStringLiteral("&sign_type=\"%1\"&sign=\"%2\"")
              .arg(text(payResult, "signType"), text(payResult, "signString"));
}

QString ChatPaymentRules::statusMessage(const QVariantMap& payResult)
{
    return text(payResult, "statusMessage");
}

} // namespace lantu
