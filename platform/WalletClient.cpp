/*
 * Parses wallet return URLs into pay results, answers from a setting which wallet schemes the
 * system opens, and posts orders to the configured gateway. pay returns at once. When the gateway
 * replies, its body goes to the return handler captured at call time, if it is a URL of the
 * caller's scheme. Each public operation first passes its name to record().
 */
#include "platform/WalletClient.h"

#include "platform/AppNetwork.h"
#include "platform/AppSettings.h"
#include "platform/InstanceSlot.h"
#include "platform/Json.h"
#include "platform/Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrlQuery>

namespace lantu {

namespace {

InstanceSlot<WalletClient>& slot()
{
    static InstanceSlot<WalletClient> instance(SharedServices::Tier::Device);
    return instance;
}

QString unquoted(const QString& value)
{
    // Only a matching pair of outer double quotes is removed: "\"RSA\"" gives RSA, while a single
    // quote stays.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QVariantMap WalletClient::PayResult::toMap() const
{
    return {
        { QStringLiteral("statusCode"), statusCode },
        { QStringLiteral("statusMessage"), statusMessage },
        { QStringLiteral("resultString"), resultString },
        { QStringLiteral("signType"), signType },
        { QStringLiteral("signString"), signString },
    };
}

WalletClient::PayResult WalletClient::payResultFromUrl(const QUrl& url)
{
    record(QStringLiteral("payResultFromUrl"));
    // A query that is not a JSON object, or that lacks a memo object, leaves every field empty.
    const std::optional<QVariantMap> object = Json::parseObject(url.query(QUrl::FullyDecoded).toUtf8());
    const QVariantMap memo = object ? object->value(QStringLiteral("memo")).toMap() : QVariantMap();
    PayResult result;
    result.statusCode = memo.value(QStringLiteral("ResultStatus")).toString();
    result.statusMessage = memo.value(QStringLiteral("memo")).toString();
    result.resultString = memo.value(QStringLiteral("result")).toString();
    // The '=' in the prefix keeps "sign" from matching a "sign_type=…" item.
    result.signType = resultItem(result.resultString, QStringLiteral("sign_type"));
    result.signString = resultItem(result.resultString, QStringLiteral("sign"));
    return result;
}

QString WalletClient::resultItem(const QString& resultString, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    // The first item with the key wins. Splitting at every '&' cuts a value that contains '&'.
    for (const QString& item : resultString.split(QLatin1Char('&'))) {
        if (item.startsWith(prefix))
            return unquoted(item.mid(prefix.size()));
    }
    return {};
}

bool WalletClient::canOpenUrl(const QUrl& url)
{
    record(QStringLiteral("canOpenUrl %1").arg(url.scheme()));
    // An absent setting counts as "both". The newer scheme needs "both", the older needs "both" or
    // "older", and any other value opens neither.
    const QString installed = AppSettings::value(kInstalledKey, QStringLiteral("both"));
    if (url.scheme() == kNewerScheme)
        return installed == QLatin1String("both");
    if (url.scheme() == kOlderScheme)
        return installed == QLatin1String("both") || installed == QLatin1String("older");
    return false;
}

WalletClient::PayAnswer WalletClient::pay(const QString& orderText, const QString& scheme)
{
    record(QStringLiteral("pay"));
    // Without a usable gateway nothing is sent.
    if (m_gateway.isEmpty() || !m_gateway.isValid())
        return NotInstalled;
    QNetworkRequest request(m_gateway);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("order"), QString::fromLatin1(QUrl::toPercentEncoding(orderText)));
    form.addQueryItem(QStringLiteral("scheme"), QString::fromLatin1(QUrl::toPercentEncoding(scheme)));
    QNetworkReply* reply = AppNetwork::manager()->post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    // The handler is copied now, so a later setReturnHandler does not reach orders already sent.
    // The reply is the connection's context, so the lambda goes away with it.
    QObject::connect(reply, &QNetworkReply::finished, reply, [handler = m_returnHandler, reply, scheme] {
        reply->deleteLater();
        // A failed request is only logged; the handler is not called.
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcKits) << "the payment gateway failed:" << reply->error();
            return;
        }
        const std::optional<QString> url = returnUrl(reply->readAll(), scheme);
        if (url && handler)
            handler(*url);
    });
    // Returned before the gateway answers. This method gives only TookOver or NotInstalled.
    return TookOver;
}

// Only a return URL of the app's own scheme goes on: the gateway's answer is outside input.
std::optional<QString> WalletClient::returnUrl(const QByteArray& body, const QString& scheme)
{
    const QString url = QString::fromUtf8(body).trimmed();
    if (url.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive))
        return url;
    qCWarning(lcKits) << "the payment gateway answered no return address";
    return std::nullopt;
}

WalletClient* WalletClient::instance()
{
    return slot().get();
}

void WalletClient::setInstance(WalletClient* kit)
{
    slot().set(kit);
}

} // namespace lantu
