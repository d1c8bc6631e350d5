/*
 * Converts values to an attribute's kind and orders two values the way SQL orders them.
 * FetchRequest relies on both, so that matching and sorting in memory agree with the store's
 * queries.
 */
#include "app/store/Entity.h"

namespace lantu {

QVariant Entity::normalized(int attribute, const QVariant& value) const
{
    // Invalid values, null values and nullptr all become an invalid QVariant, which stands for SQL
    // NULL.
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return {};
    switch (attributes[attribute].kind) {
    case Kind::Text:
        if (value.typeId() == QMetaType::QString)
            return value.toString().isNull() ? QVariant() : value;
        return value.canConvert<QString>() ? QVariant(value.toString()) : QVariant();
    case Kind::Integer:
        // Text that is not a number converts to 0 here and to 0.0 for Real.
        return value.toLongLong();
    case Kind::Real:
        return value.toDouble();
    case Kind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed().toLower();
            // Example: " Yes " becomes "yes", which is true; "2" is true through its number; "0",
            // "no" and "" are false.
            return text.toLongLong() != 0 || text == QLatin1String("true") || text == QLatin1String("yes");
        }
        return value.toBool();
    }
    return {};
}

int Entity::compare(int attribute, const QVariant& left, const QVariant& right) const
{
    const bool leftNull = !left.isValid();
    const bool rightNull = !right.isValid();
    // Example: a null left and a set right give 0 - 1 = -1, so null sorts first; two nulls give 0.
    if (leftNull || rightNull)
        return int(rightNull) - int(leftNull);
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (attributes[attribute].kind) {
    case Kind::Text:
        return order(left.toString(), right.toString());
    case Kind::Integer:
        return order(left.toLongLong(), right.toLongLong());
    case Kind::Real:
        return order(left.toDouble(), right.toDouble());
    case Kind::Boolean:
        return order(int(left.toBool()), int(right.toBool()));
    }
    return 0;
}

} // namespace lantu
