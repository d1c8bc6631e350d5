// Feeds arbitrary bytes along a wallet payment: the first part as the service's payment order (the reply
// to 50300), the rest as the payment gateway's answer. The order becomes the wallet's order text, the
// answer the wallet's return address, and that address the payment's result, which the conversation that
// paid weighs against its trade. Checks that an order without its trade number or signature, or with a value
// holding a quote or an "&", is no order, that every item of the order text reads back as the order gave it
// and there is no other, that only an address of the app's return scheme comes back, and that a payment
// counts as made only with the success status for the trade that was paid.
#include "platform/Json.h"
#include "platform/WalletClient.h"
#include "tests/fuzz/FuzzCheck.h"
#include "trip/ChatPaymentRules.h"

#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <utility>

using namespace lantu;

namespace {

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

const QString kAmount = QStringLiteral("12.5");

// The wallet reads the order text as "&"-separated key="value" items and unescapes nothing.
bool isPlainValue(const QString& value)
{
    return !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('&'));
}

// The items the wallet must read from the order's text, in their order: the wallet's own token only for the
// newer wallet.
QList<std::pair<QString, QString>> expectedItems(const QVariantMap& order, int channel)
{
    QList<std::pair<QString, QString>> items { { QStringLiteral("partner"), text(order, "partnerid") },
        { QStringLiteral("seller"), text(order, "paccount") }, { QStringLiteral("out_trade_no"), text(order, "tno") },
        { QStringLiteral("subject"), text(order, "subject") }, { QStringLiteral("body"), text(order, "body") },
        { QStringLiteral("total_fee"), kAmount }, { QStringLiteral("notify_url"), text(order, "notifyurl") } };
    if (channel == 1 && !text(order, "extern_token").isEmpty())
        items.append({ QStringLiteral("extern_token"), text(order, "extern_token") });
    items.append({ QStringLiteral("sign"), text(order, "sign") });
    items.append({ QStringLiteral("sign_type"), text(order, "signtype") });
    return items;
}

// The trade this order pays, or nothing when it is no order: one without its trade number or signature, or
// with a value the wallet would not read back whole. Every item of an order reads back as it went in, and
// there is no other item.
std::optional<QString> orderText(const QVariantMap& order, int channel)
{
    const std::optional<QString> orderText = ChatPaymentRules::orderText(order, kAmount, channel);
    const QList<std::pair<QString, QString>> items = expectedItems(order, channel);
    const bool payable = !text(order, "tno").isEmpty() && !text(order, "sign").isEmpty()
        && std::all_of(items.cbegin(), items.cend(), [](const auto& item) { return isPlainValue(item.second); });
    check(orderText.has_value() == payable);
    if (!orderText)
        return std::nullopt;
    check(orderText->count(QLatin1Char('&')) == items.size() - 1);
    for (const auto& [key, value] : items)
        check(WalletClient::resultItem(*orderText, key) == value);
    return text(order, "tno");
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
