#include "platform/WalletClient.h"

#include "platform/InstanceSlot.h"
#include "platform/Json.h"

#include <QStringList>

namespace lantu {

namespace {

InstanceSlot<WalletClient>& slot()
{
    static InstanceSlot<WalletClient> instance;
    return instance;
}

QString unquoted(const QString& value)
{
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
    const std::optional<QVariantMap> object = Json::parseObject(url.query(QUrl::FullyDecoded).toUtf8());
    const QVariantMap memo = object ? object->value(QStringLiteral("memo")).toMap() : QVariantMap();
    PayResult result;
    result.statusCode = memo.value(QStringLiteral("ResultStatus")).toString();
    result.statusMessage = memo.value(QStringLiteral("memo")).toString();
    result.resultString = memo.value(QStringLiteral("result")).toString();
    result.signType = resultItem(result.resultString, QStringLiteral("sign_type"));
    result.signString = resultItem(result.resultString, QStringLiteral("sign"));
    return result;
}

QString WalletClient::resultItem(const QString& resultString, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& item : resultString.split(QLatin1Char('&'))) {
        if (item.startsWith(prefix))
            return unquoted(item.mid(prefix.size()));
    }
    return {};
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
