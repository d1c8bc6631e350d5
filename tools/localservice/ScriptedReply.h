#pragma once

#include "foundation/net/ServiceCommand.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lantu {

// How the local test service answers one request: status, body and content type, and when: at once,
// after a delay, or only when the test releases held requests.
struct ScriptedReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    // Sent as the Cache-Control header when set.
    QByteArray cacheControl;
    int delayMs = 0;
    bool hold = false;

    static ScriptedReply json(const QVariantMap& object, int status = 200);
    // {"cmd": cmd, "code": code, "msg": msg, "result": result}
    static ScriptedReply code(
        ServiceCommand cmd, qint64 code, const QString& msg = QString(), const QVariant& result = QVariantMap());
    static ScriptedReply raw(const QByteArray& body, const QByteArray& contentType, int status = 200);

    // "result" of a JSON body that has one as an object, else an empty map.
    QVariantMap result() const;
};

} // namespace lantu
