#include "trip/ChatPaymentRules.h"

#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/WalletClient.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace lantu {

namespace {

using Part = std::pair<QString, QString>;

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

bool canCarry(const Part& part)
{
    return !part.second.contains(QLatin1Char('"')) && !part.second.contains(QLatin1Char('&'));
}

} // namespace

QUrl ChatPaymentRules::walletStorePage()
{
    return QUrl(AppSettings::value(kStorePageKey, ServiceSettings::pageAddress(QStringLiteral("/wallet/install.htm"))));
}

std::optional<int> ChatPaymentRules::channel(bool newerWallet, bool olderWallet)
{
    if (newerWallet)
        return 1;
    if (olderWallet)
        return 0;
    return std::nullopt;
}

// The wallet reads the text as "&"-separated name="value" parts and unescapes nothing: a value holding a quote
// or an "&" could end its part and add one of its own (a second trade number or signature), so an order with
// such a value is no order and nothing is paid.
std::optional<QString> ChatPaymentRules::orderText(const QVariantMap& order, const QString& amount, int channel)
{
    const QString tradeNo = text(order, "tno");
    const QString sign = text(order, "sign");
    if (tradeNo.isEmpty() || sign.isEmpty())
        return std::nullopt;
    QList<Part> parts = { { QStringLiteral("partner"), text(order, "partnerid") },
        { QStringLiteral("seller"), text(order, "paccount") }, { QStringLiteral("out_trade_no"), tradeNo },
        { QStringLiteral("subject"), text(order, "subject") }, { QStringLiteral("body"), text(order, "body") },
        { QStringLiteral("total_fee"), amount }, { QStringLiteral("notify_url"), text(order, "notifyurl") } };
    const QString token = text(order, "extern_token");
    if (channel == 1 && !token.isEmpty())
        parts.append({ QStringLiteral("extern_token"), token });
    parts.append({ QStringLiteral("sign"), sign });
    parts.append({ QStringLiteral("sign_type"), text(order, "signtype") });
    if (!std::all_of(parts.cbegin(), parts.cend(), canCarry))
        return std::nullopt;
    QStringList written;
    for (const auto& [name, value] : parts)
        written.append(QStringLiteral("%1=\"%2\"").arg(name, value));
    return written.join(QLatin1Char('&'));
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
