#pragma once

#include <QString>
#include <QVariantMap>

namespace lantu {

// A failure as a value: a domain naming who failed (the transport, the HTTP layer, the service's reply
// code, ...), a code inside that domain and details. Callers branch on domain and code, never on text.
struct Error
{
    QString domain;
    qint64 code = 0;
    QVariantMap userInfo;

    bool isNull() const { return domain.isEmpty(); }
    QString description() const { return QStringLiteral("%1 %2").arg(domain).arg(code); }
};

} // namespace lantu
