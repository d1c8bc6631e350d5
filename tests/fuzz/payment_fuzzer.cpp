// Feeds arbitrary bytes along a wallet payment: the first part as the service's payment order (the reply
// to 50300), the rest as the payment gateway's answer. The order becomes the wallet's order text, the
// answer the wallet's return address, and that address the payment's result, which the conversation that
// paid weighs against its trade. Checks that an order without its trade number or signature is no order,
// that the order text carries the order's own trade number and signature, that only an address of the app's
// return scheme comes back, and that a payment counts as made only with the success status for the trade
// that was paid.
#include "platform/Json.h"
#include "platform/WalletClient.h"
#include "trip/ChatPaymentRules.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

constexpr const char* kOrderFields[]
    = { "partnerid", "paccount", "tno", "subject", "body", "notifyurl", "extern_token", "sign", "signtype" };

// The wallet reads the order text as "&"-separated key="value" items.
bool isPlainValue(const QString& value)
{
    return !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('&'));
}

// The trade this order pays, or nothing when it is no order.
std::optional<QString> orderText(const QVariantMap& order, int channel)
{
    const std::optional<QString> orderText = ChatPaymentRules::orderText(order, QStringLiteral("12.5"), channel);
    const QString tradeNo = text(order, "tno");
    const QString sign = text(order, "sign");
    check(orderText.has_value() == (!tradeNo.isEmpty() && !sign.isEmpty()));
    if (!orderText)
        return std::nullopt;
    const bool plain = std::all_of(std::begin(kOrderFields), std::end(kOrderFields),
        [&](const char* key) { return isPlainValue(text(order, key)); });
    if (!plain)
        return tradeNo;
    check(WalletClient::resultItem(*orderText, QStringLiteral("out_trade_no")) == tradeNo);
    check(WalletClient::resultItem(*orderText, QStringLiteral("sign")) == sign);
    // The wallet's own token goes only to the newer wallet.
    check(WalletClient::resultItem(*orderText, QStringLiteral("extern_token"))
        == (channel == 1 ? text(order, "extern_token") : QString()));
    return tradeNo;
}

void result(const QString& tradeNo, const QByteArray& answer)
{
    const std::optional<QString> url = WalletClient::returnUrl(answer, ChatPaymentRules::kReturnScheme);
    if (!url)
        return;
    check(url->startsWith(ChatPaymentRules::kReturnScheme + QStringLiteral("://"), Qt::CaseInsensitive));
    check(*url == url->trimmed());
    WalletClient wallet;
    const QVariantMap payResult = wallet.payResultFromUrl(QUrl(*url)).toMap();
    check(payResult.size() == 5);
    const ChatPaymentRules::Outcome outcome = ChatPaymentRules::outcome(tradeNo, payResult);
    if (outcome == ChatPaymentRules::Outcome::Confirm) {
        check(text(payResult, "statusCode") == ChatPaymentRules::kSuccessStatus);
        check(WalletClient::resultItem(text(payResult, "resultString"), QStringLiteral("out_trade_no")) == tradeNo);
        check(ChatPaymentRules::confirmationText(payResult).startsWith(text(payResult, "resultString")));
    }
    check(ChatPaymentRules::outcome(QString(), payResult) == ChatPaymentRules::Outcome::Ignore);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The wallet's stand-in logs every call.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int channel = input.ConsumeIntegralInRange(0, 1);
    const std::string order = input.ConsumeRandomLengthString(2048);
    const std::string answer = input.ConsumeRemainingBytesAsString();
    const std::optional<QVariantMap> reply = Json::parseObject(QByteArray(order.data(), qsizetype(order.size())));
    if (!reply)
        return 0;
    const std::optional<QString> tradeNo = orderText(reply->value(QStringLiteral("result")).toMap(), channel);
    if (tradeNo)
        result(*tradeNo, QByteArray(answer.data(), qsizetype(answer.size())));
    return 0;
}
