/*
 * Builds values nested to a given depth and measures how deep a value goes. For example, of(3)
 * builds map{in: list[map{in: "deep"}]}, and levelsOf gives 3 for it.
 */
#include "tests/support/NestedValue.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace lantu {

QVariant NestedValue::of(int depth)
{
    QVariant value = QStringLiteral("deep");
    // The value is built from the inside out; odd levels wrap it in a map and even levels in a
    // list, so level 1, the outermost, is always a map.
    for (int level = depth; level > 0; --level)
        value
            = level % 2 ? QVariant(QVariantMap { { QStringLiteral("in"), value } }) : QVariant(QVariantList { value });
    return value;
}

int NestedValue::levelsOf(const QVariant& value)
{
    QVariantList items;
    if (value.typeId() == QMetaType::QVariantMap)
        items = value.toMap().values();
    else if (value.typeId() == QMetaType::QVariantList)
        items = value.toList();
    else
        return 0;
    // An empty container gets no depth from its children, so it counts as 1.
    int inner = 0;
    for (const QVariant& item : items)
        inner = std::max(inner, levelsOf(item));
    return inner + 1;
}

} // namespace lantu
