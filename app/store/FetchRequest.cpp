#include "app/store/FetchRequest.h"

#include "app/store/StoreObject.h"

#include <QStringList>

namespace lantu {

FetchRequest::FetchRequest(const Entity& entity)
    : m_entity(&entity)
{
}

FetchRequest& FetchRequest::equal(int attribute, const QVariant& value)
{
    const QVariant converted = m_entity->normalized(attribute, value);
    m_conditions.append({ attribute, converted.isValid() ? Test::Equal : Test::IsNull, converted, {} });
    return *this;
}

FetchRequest& FetchRequest::notEqual(int attribute, const QVariant& value)
{
    const QVariant converted = m_entity->normalized(attribute, value);
    m_conditions.append({ attribute, converted.isValid() ? Test::NotEqual : Test::IsNotNull, converted, {} });
    return *this;
}

FetchRequest& FetchRequest::isNull(int attribute)
{
    m_conditions.append({ attribute, Test::IsNull, {}, {} });
    return *this;
}

FetchRequest& FetchRequest::isNotNull(int attribute)
{
    m_conditions.append({ attribute, Test::IsNotNull, {}, {} });
    return *this;
}

FetchRequest& FetchRequest::belongsTo(const std::shared_ptr<StoreObject>& owner)
{
    Q_ASSERT(!m_entity->ownerColumn.isEmpty());
    m_conditions.append({ -1, Test::BelongsTo, {}, owner });
    return *this;
}

FetchRequest& FetchRequest::sortBy(int attribute, bool ascending)
{
    m_sortKeys.append({ attribute, ascending });
    return *this;
}

FetchRequest& FetchRequest::limit(int count)
{
    m_limit = count;
    return *this;
}

bool FetchRequest::matches(const StoreObject& object) const
{
    for (const Condition& condition : m_conditions) {
        if (condition.test == Test::BelongsTo) {
            const std::shared_ptr<StoreObject> owner = object.owner();
            const bool same = owner ? owner == condition.owner
                                    : condition.owner && condition.owner->objectId() != 0
                    && object.ownerId() == condition.owner->objectId();
            if (!same)
                return false;
            continue;
        }
        const QVariant& value = object.m_values[condition.attribute];
        const bool equalValue = value.isValid() && m_entity->compare(condition.attribute, value, condition.value) == 0;
        bool met = false;
        switch (condition.test) {
        case Test::Equal:
            met = equalValue;
            break;
        case Test::NotEqual:
            met = !equalValue;
            break;
        case Test::IsNull:
            met = !value.isValid();
            break;
        case Test::IsNotNull:
            met = value.isValid();
            break;
        case Test::BelongsTo:
            break;
        }
        if (!met)
            return false;
    }
    return true;
}

bool FetchRequest::lessThan(const StoreObject& left, const StoreObject& right) const
{
    for (const SortKey& key : m_sortKeys) {
        const int order = m_entity->compare(key.attribute, left.m_values[key.attribute], right.m_values[key.attribute]);
        if (order != 0)
            return key.ascending ? order < 0 : order > 0;
    }
    if ((left.m_id == 0) != (right.m_id == 0))
        return right.m_id == 0;
    if (left.m_id != right.m_id)
        return left.m_id < right.m_id;
    return left.m_sequence < right.m_sequence;
}

QString FetchRequest::whereClause(QVariantList& bindings) const
{
    QStringList parts;
    for (const Condition& condition : m_conditions) {
        if (condition.test == Test::BelongsTo) {
            parts.append(quoted(m_entity->ownerColumn) + QStringLiteral(" = ?"));
            // An owner that was never saved owns no saved row: NULL matches nothing.
            const qint64 id = condition.owner ? condition.owner->objectId() : 0;
            bindings.append(id != 0 ? QVariant(id) : QVariant());
            continue;
        }
        const QString column = quoted(m_entity->attributes[condition.attribute].name);
        switch (condition.test) {
        case Test::Equal:
            parts.append(column + QStringLiteral(" = ?"));
            bindings.append(condition.value);
            break;
        case Test::NotEqual:
            parts.append(column + QStringLiteral(" IS NOT ?"));
            bindings.append(condition.value);
            break;
        case Test::IsNull:
            parts.append(column + QStringLiteral(" IS NULL"));
            break;
        case Test::IsNotNull:
            parts.append(column + QStringLiteral(" IS NOT NULL"));
            break;
        case Test::BelongsTo:
            break;
        }
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString FetchRequest::orderClause() const
{
    QStringList parts;
    for (const SortKey& key : m_sortKeys)
        parts.append(quoted(m_entity->attributes[key.attribute].name)
            + (key.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    parts.append(QStringLiteral("\"id\" ASC"));
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString FetchRequest::quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

} // namespace lantu
