/*
 * Holds a request's conditions, either-or groups, sort keys, limit and batch size, each set by a
 * chained call that returns the request. The request is evaluated two ways: as SQL text with bound
 * values (whereClause, orderClause), and directly against StoreObject values (matches, lessThan).
 * Values are normalized through Entity when they are added, and both paths compare through Entity.
 * A row judged in memory therefore matches and sorts as the database query would.
 */
#include "app/store/FetchRequest.h"

#include "app/store/StoreObject.h"

#include <QStringList>

#include <algorithm>

namespace lantu {

FetchRequest::FetchRequest(const Entity& entity)
    : m_entity(&entity)
{
}

FetchRequest& FetchRequest::equal(int attribute, const QVariant& value)
{
    const QVariant converted = m_entity->normalized(attribute, value);
    // A value that normalizes to nothing becomes an IsNull test, because "= NULL" would match no
    // row in SQL.
    m_conditions.append({ attribute, converted.isValid() ? Test::Equal : Test::IsNull, converted, {} });
    return *this;
}

FetchRequest& FetchRequest::notEqual(int attribute, const QVariant& value)
{
    const QVariant converted = m_entity->normalized(attribute, value);
    // Likewise "!= nothing" becomes IsNotNull.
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
    // Only entities with an owner column can be asked for rows by owner.
    Q_ASSERT(!m_entity->ownerColumn.isEmpty());
    // BelongsTo has no attribute; met and clause deal with it before any attribute is indexed.
    m_conditions.append({ -1, Test::BelongsTo, {}, owner });
    return *this;
}

FetchRequest& FetchRequest::anyOf(const QList<FetchRequest>& alternatives)
{
    QList<QList<Condition>> group;
    for (const FetchRequest& alternative : alternatives) {
        Q_ASSERT(alternative.m_entity == m_entity);
        // Only each alternative's plain conditions are copied; an alternative with none is always
        // met.
        group.append(alternative.m_conditions);
    }
    m_groups.append(group);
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

FetchRequest& FetchRequest::batchSize(int count)
{
    m_batchSize = count;
    return *this;
}

bool FetchRequest::matches(const StoreObject& object) const
{
    for (const Condition& condition : m_conditions) {
        // Every plain condition must hold.
        if (!met(condition, object))
            return false;
    }
    for (const QList<QList<Condition>>& group : m_groups) {
        // A group needs at least one alternative whose conditions all hold; an empty group fails,
        // as its SQL "0" does.
        const bool any = std::any_of(group.cbegin(), group.cend(), [&](const QList<Condition>& alternative) {
            return std::all_of(alternative.cbegin(), alternative.cend(),
                [&](const Condition& condition) { return met(condition, object); });
        });
        if (!any)
            return false;
    }
    return true;
}

bool FetchRequest::met(const Condition& condition, const StoreObject& object) const
{
    if (condition.test == Test::BelongsTo) {
        const std::shared_ptr<StoreObject> owner = object.owner();
        // A loaded owner is compared by pointer identity. Otherwise the row's owner id is compared
        // with a nonzero owner id, so an owner never saved owns nothing, matching the NULL binding
        // in SQL.
        return owner
            ? owner == condition.owner
            : condition.owner && condition.owner->objectId() != 0 && object.ownerId() == condition.owner->objectId();
    }
    const QVariant& value = object.m_values[condition.attribute];
    // A null row value is never equal, so Equal fails and NotEqual succeeds on it, as "IS NOT ?"
    // does in SQL.
    const bool equalValue = value.isValid() && m_entity->compare(condition.attribute, value, condition.value) == 0;
    switch (condition.test) {
    case Test::Equal:
        return equalValue;
    case Test::NotEqual:
        return !equalValue;
    case Test::IsNull:
        return !value.isValid();
    case Test::IsNotNull:
        return value.isValid();
    case Test::BelongsTo:
        break;
    }
    return false;
}

bool FetchRequest::lessThan(const StoreObject& left, const StoreObject& right) const
{
    for (const SortKey& key : m_sortKeys) {
        // compare puts nulls first; a descending key reverses that along with the values.
        const int order = m_entity->compare(key.attribute, left.m_values[key.attribute], right.m_values[key.attribute]);
        if (order != 0)
            return key.ascending ? order < 0 : order > 0;
    }
    // Ties: saved rows come before unsaved ones. Example: left id 0, right id 5 gives false, so
    // the saved right row sorts first. Saved rows then follow id order, as in orderClause, and
    // unsaved rows follow their creation sequence.
    if ((left.m_id == 0) != (right.m_id == 0))
        return right.m_id == 0;
    if (left.m_id != right.m_id)
        return left.m_id < right.m_id;
    return left.m_sequence < right.m_sequence;
}

bool FetchRequest::lessThan(const StoreObject& left, const QVariantList& rightSortValues, qint64 rightId) const
{
    for (qsizetype i = 0; i < m_sortKeys.size(); ++i) {
        const SortKey& key = m_sortKeys[i];
        // A missing sort value reads as invalid and compares as null.
        const int order = m_entity->compare(key.attribute, left.m_values[key.attribute], rightSortValues.value(i));
        if (order != 0)
            return key.ascending ? order < 0 : order > 0;
    }
    // The right row is saved, so on a full tie a saved left row goes first only with a smaller id,
    // and an unsaved left row (id 0) never does.
    return left.m_id != 0 && left.m_id < rightId;
}

QString FetchRequest::whereClause(QVariantList& bindings) const
{
    QStringList parts;
    for (const Condition& condition : m_conditions)
        parts.append(clause(condition, bindings));
    for (const QList<QList<Condition>>& group : m_groups) {
        QStringList alternatives;
        for (const QList<Condition>& alternative : group) {
            QStringList all;
            for (const Condition& condition : alternative)
                all.append(clause(condition, bindings));
            // An alternative with no conditions is always true.
            alternatives.append(all.isEmpty()
                    ? QStringLiteral("1")
                    : QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
        }
        // A group with no alternatives matches nothing.
        parts.append(alternatives.isEmpty()
                ? QStringLiteral("0")
                : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    // Bindings are appended in the same order as their placeholders: plain conditions first, then
    // the groups.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString FetchRequest::clause(const Condition& condition, QVariantList& bindings) const
{
    if (condition.test == Test::BelongsTo) {
        // An owner that was never saved owns no saved row: NULL matches nothing.
        const qint64 id = condition.owner ? condition.owner->objectId() : 0;
        // "= NULL" is never true in SQL, so the unsaved or missing owner selects no row.
        bindings.append(id != 0 ? QVariant(id) : QVariant());
        return quoted(m_entity->ownerColumn) + QStringLiteral(" = ?");
    }
    const QString column = quoted(m_entity->attributes[condition.attribute].name);
    switch (condition.test) {
    case Test::Equal:
        bindings.append(condition.value);
        return column + QStringLiteral(" = ?");
    case Test::NotEqual:
        bindings.append(condition.value);
        // Unlike "!=", "IS NOT" is also true where the column is NULL, as notEqual promises.
        return column + QStringLiteral(" IS NOT ?");
    case Test::IsNull:
        return column + QStringLiteral(" IS NULL");
    case Test::IsNotNull:
        return column + QStringLiteral(" IS NOT NULL");
    case Test::BelongsTo:
        break;
    }
    return QStringLiteral("0");
}

QString FetchRequest::orderClause() const
{
    QStringList parts;
    for (const SortKey& key : m_sortKeys)
        parts.append(quoted(m_entity->attributes[key.attribute].name)
            + (key.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    // The row id breaks ties in the same way lessThan does for saved rows.
    parts.append(QStringLiteral("\"id\" ASC"));
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString FetchRequest::quoted(const QString& identifier)
{
    // Double quotes make SQLite read the name as an identifier; names come only from Entity
    // descriptions.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

} // namespace lantu
