// Feeds arbitrary bytes along a wallet payment: the first part as the service's payment order (the reply
// to 50300), the rest as the payment gateway's answer. The order becomes the wallet's order text, the
// answer the wallet's return address, and that address the payment's result, which the conversation that
// paid weighs against its trade. Checks that an order is refused exactly when it lacks its trade number or
// signature or the wallet's reading of its items written out differs from them, that the wallet reads an order
// text back as exactly the order's items, that only an address of the app's return scheme comes back, and that
// a payment counts as made only with the success status for the trade that was paid.
#include "platform/Json.h"
#include "platform/WalletClient.h"
#include "tests/fuzz/FuzzCheck.h"
#include "trip/ChatPaymentRules.h"

#include <QList>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <utility>

using namespace lantu;

namespace {

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

const QString kAmount = QStringLiteral("12.5");

using Items = QList<std::pair<QString, QString>>;

// The wallet's reading of an order text: "&"-separated items, each a key, "=" and its value in quotes, which end
// it; nothing is unescaped. Nothing when an item cannot be read so.
std::optional<Items> walletReading(const QString& orderText)
{
    Items items;
    for (const QString& item : orderText.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString quoted = equals < 0 ? QString() : item.mid(equals + 1);
        const bool closed = quoted.size() >= 2 && quoted.startsWith(QLatin1Char('"'))
            && quoted.indexOf(QLatin1Char('"'), 1) == quoted.size() - 1;
        if (!closed)
            return std::nullopt;
        items.append({ item.left(equals), quoted.mid(1, quoted.size() - 2) });
    }
    return items;
}

// The items written one after the other, as the wallet expects them.
QString writtenItems(const Items& items)
{
    QStringList written;
    for (const auto& [key, value] : items)
        written.append(key + QStringLiteral("=\"") + value + QLatin1Char('"'));
    return written.join(QLatin1Char('&'));
}

// The items the wallet must read from the order's text, in their order: the wallet's own token only for the
// newer wallet.
Items expectedItems(const QVariantMap& order, int channel)
{
    Items items { { QStringLiteral("partner"), text(order, "partnerid") },
        { QStringLiteral("seller"), text(order, "paccount") }, { QStringLiteral("out_trade_no"), text(order, "tno") },
        { QStringLiteral("subject"), text(order, "subject") }, { QStringLiteral("body"), text(order, "body") },
        { QStringLiteral("total_fee"), kAmount }, { QStringLiteral("notify_url"), text(order, "notifyurl") } };
    if (channel == 1 && !text(order, "extern_token").isEmpty())
        items.append({ QStringLiteral("extern_token"), text(order, "extern_token") });
    items.append({ QStringLiteral("sign"), text(order, "sign") });
    items.append({ QStringLiteral("sign_type"), text(order, "signtype") });
    return items;
}

// The trade this order pays, or nothing when it is no order: one without its trade number or signature, or one
// whose items, written out, the wallet would read back otherwise. The text of an order is read back as exactly
// its items, also by the app's own reader of the wallet's texts.
std::optional<QString> orderText(const QVariantMap& order, int channel)
{
    const std::optional<QString> orderText = ChatPaymentRules::orderText(order, kAmount, channel);
    const Items items = expectedItems(order, channel);
    const bool payable = !text(order, "tno").isEmpty() && !text(order, "sign").isEmpty()
        && walletReading(writtenItems(items)) == items;
    check(orderText.has_value() == payable);
    if (!orderText)
        return std::nullopt;
    check(walletReading(*orderText) == items);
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
