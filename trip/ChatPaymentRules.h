#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The wallet payment of a driver's order as plain decisions: which wallet takes it, the signed order text
// handed to the wallet from the service's payment order, and what the wallet's result means for the
// conversation that started the payment. Plain functions; any thread.
class ChatPaymentRules final
{
public:
    static inline const QString kNewerWalletUrl = QStringLiteral("alipay://alipayclient/?");
    static inline const QString kOlderWalletUrl = QStringLiteral("safepay://alipayclient/?");
    static inline const QString kReturnScheme = QStringLiteral("QeltAliPay");
    static inline const QString kSuccessStatus = QStringLiteral("9000");
    static inline const char* const kOrderFailedText = "获取支付信息失败";
    static inline const char* const kPaidText = "支付成功";
    static inline const char* const kSignatureErrorText = "签名错误";

    // The wallet's page in the application store, opened to install it.
    static inline const QString kStorePageKey = QStringLiteral("wallet/storepage");
    static QUrl walletStorePage();

    // The wallet channel: 1 for the newer wallet, 0 for the older one, nothing when neither is installed.
    static std::optional<int> channel(bool newerWallet, bool olderWallet);

    // The wallet's order text from the service's payment order ("result" of its reply) and the amount
    // that was sent with the request: name="value" parts joined by "&". Nothing when the order lacks its
    // trade number or signature, or holds a value that would not read back whole from its part (one with a
    // quote or an "&").
    static std::optional<QString> orderText(const QVariantMap& order, const QString& amount, int channel);

    enum class Outcome { Ignore, Confirm, ShowStatus };
    // What a wallet result (the payment client's result as a map) means to a screen whose last payment
    // went out under `pendingTradeNo`: nothing without one, a success only when it names that trade.
    static Outcome outcome(const QString& pendingTradeNo, const QVariantMap& payResult);
    // The text confirmed to the service: the result text with its sign type and signature quoted after it.
    static QString confirmationText(const QVariantMap& payResult);
    static QString statusMessage(const QVariantMap& payResult);

private:
    ChatPaymentRules() = delete;
};

} // namespace lantu
