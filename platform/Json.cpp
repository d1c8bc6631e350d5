/*
 * Converts between JSON text and QVariant through QJsonDocument, which accepts only an object or
 * array at the top. Scalars are wrapped in a one-element array on the way in, and the brackets are
 * stripped on the way out.
 */
#include "platform/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace lantu {

std::optional<QVariant> Json::parse(const QByteArray& text, QString* error)
{
    // QJsonDocument only takes an object or an array at the top; wrap so scalars parse too.
    QJsonParseError parseError;
    // For example, text 42 becomes [42] and yields 42. Text 1,2 becomes [1,2] and is refused
    // because the array holds two elements, and empty text becomes [] and is refused too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a single JSON value");
        return std::nullopt;
    }
    return document.array().at(0).toVariant();
}

std::optional<QVariantMap> Json::parseObject(const QByteArray& text, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document.object().toVariantMap();
}

QByteArray Json::serialize(const QVariant& value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    // A string "a" is written as ["a"] in compact form; dropping its first and last bytes leaves
    // "a".
    const QByteArray wrapped = QJsonDocument(QJsonArray { json }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray Json::serialize(const QVariantMap& value)
{
    return QJsonDocument(QJsonObject::fromVariantMap(value)).toJson(QJsonDocument::Compact);
}

} // namespace lantu
