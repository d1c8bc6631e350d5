/*
 * Reads a wallet quick sign-in answer from a returned URL. The decoded query is parsed as one JSON
 * object and the status in its "memo" is checked. The token and the user id are then cut from the
 * first two "&"-separated items of the memo's "result".
 */
#include "app/WalletQuickSignIn.h"

#include "platform/Json.h"

#include <QStringList>
#include <QVariantMap>

namespace lantu {

WalletQuickSignIn::Result WalletQuickSignIn::parse(const QUrl& url)
{
    // The whole query is the JSON text, so percent escapes are undone before parsing.
    const std::optional<QVariantMap> object = Json::parseObject(url.query(QUrl::FullyDecoded).toUtf8());
    if (!object || !object->contains(QStringLiteral("memo")))
        return {};
    const QVariantMap memo = object->value(QStringLiteral("memo")).toMap();
    Result result;
    // Failed is set before the checks so that every early return below reports a failure rather
    // than NoResult.
    result.kind = Result::Kind::Failed;
    if (memo.value(QStringLiteral("ResultStatus")).toString() != kSucceededStatus)
        return result;
    // items.value returns an empty string for an item that is missing, so a result with fewer than
    // two items fails the empty check below.
    const QStringList items = memo.value(QStringLiteral("result")).toString().split(QLatin1Char('&'));
    const QString token = cut(items.value(0), kTokenPrefix);
    const QString userId = cut(items.value(1), kUserIdPrefix);
    if (token.isEmpty() || userId.isEmpty())
        return result;
    result.kind = Result::Kind::Succeeded;
    result.token = token;
    result.userId = userId;
    return result;
}

QString WalletQuickSignIn::cut(const QString& item, int prefix)
{
    // Example: prefix 7 and a 10-character item give mid(7, 2), the characters at 7 and 8,
    // dropping the last; an item of 8 characters or fewer gives empty.
    if (item.size() <= prefix + 1)
        return {};
    return item.mid(prefix, item.size() - prefix - 1);
}

} // namespace lantu
