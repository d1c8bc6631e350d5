#include "tests/support/NestedValue.h"

#include <QVariantList>
#include <QVariantMap>

namespace lantu {

QVariant NestedValue::of(int depth)
{
    QVariant value = QStringLiteral("deep");
    for (int level = depth; level > 0; --level)
        value
            = level % 2 ? QVariant(QVariantMap { { QStringLiteral("in"), value } }) : QVariant(QVariantList { value });
    return value;
}

} // namespace lantu
