/*
 * Builds ScriptedReply values. json serializes a map as the body with the given status, code wraps
 * the service's usual envelope with the command's number around a result, raw takes body and
 * content type as given, and result reads the envelope back.
 */
#include "tools/localservice/ScriptedReply.h"

#include "platform/Json.h"

namespace lantu {

ScriptedReply ScriptedReply::json(const QVariantMap& object, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = Json::serialize(object);
    return reply;
}

ScriptedReply ScriptedReply::code(ServiceCommand cmd, qint64 code, const QString& msg, const QVariant& result)
{
    return json(QVariantMap {
        { QStringLiteral("cmd"), commandNumber(cmd) },
        { QStringLiteral("code"), code },
        { QStringLiteral("msg"), msg },
        { QStringLiteral("result"), result },
    });
}

ScriptedReply ScriptedReply::raw(const QByteArray& body, const QByteArray& contentType, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

QVariantMap ScriptedReply::result() const
{
    // A body that does not parse, or a "result" that is not an object, both give an empty map.
    return Json::parseObject(body).value_or(QVariantMap()).value(QStringLiteral("result")).toMap();
}

} // namespace lantu
