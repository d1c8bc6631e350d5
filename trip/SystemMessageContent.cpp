/*
 * Reads the stored text of a system message into its notice and buttons, accepting numbers or text
 * where the service may send either. Wrong types turn into empty text or Unknown rather than
 * failing. Only text that is not a JSON object gives nothing.
 */
#include "trip/SystemMessageContent.h"

#include "platform/Json.h"

#include <QVariantList>

namespace lantu {

namespace {

// A number, or a text that is a whole number; anything else names no kind.
int actionType(const QVariant& value)
{
    bool ok = false;
    // Text is trimmed before parsing, so "2 " reads as 2.
    const qlonglong type
        = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
    // A double with a fraction, such as 1.5, names no kind even though it converts to a whole
    // number.
    if (!ok || (value.typeId() == QMetaType::Double && value.toDouble() != double(type)))
        return SystemMessageContent::Unknown;
    // Only 0 to 2 are kinds; "3" or -1 give Unknown.
    return type >= SystemMessageContent::Answer && type <= SystemMessageContent::TextMessage
        ? int(type)
        : SystemMessageContent::Unknown;
}

QString textOf(const QVariant& value)
{
    // Numbers become their text, so an aid of 42 reads "42"; booleans, lists and objects become
    // empty.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toString();
    default:
        return QString();
    }
}

} // namespace

std::optional<SystemMessageContent> SystemMessageContent::parse(const QString& json)
{
    const std::optional<QVariantMap> object = Json::parseObject(json.toUtf8());
    if (!object)
        return std::nullopt;
    SystemMessageContent content;
    const QVariant msg = object->value(QStringLiteral("msg"));
    // A notice that is not text is treated as empty.
    content.msg = msg.typeId() == QMetaType::QString ? msg.toString() : QString();
    const auto action = object->constFind(QStringLiteral("action"));
    content.hasActionKey = action != object->cend();
    if (content.hasActionKey) {
        // An "action" that is not a list gives no buttons but still counts as present. An item
        // that is not an object still adds a button, of Unknown kind with no aid or title.
        for (const QVariant& item : action->toList()) {
            const QVariantMap map = item.toMap();
            content.actions.append(Action { actionType(map.value(QStringLiteral("type"))),
                textOf(map.value(QStringLiteral("aid"))), textOf(map.value(QStringLiteral("title"))) });
        }
    }
    return content;
}

} // namespace lantu
