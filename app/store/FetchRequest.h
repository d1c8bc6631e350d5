#pragma once

#include "app/store/Entity.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace lantu {

class StoreObject;

// What to fetch from the store: the rows of one entity that meet every condition, in the given order.
// A row may also have to meet one of several alternatives (an either-or group), each itself a set of
// conditions that must all hold. The same request is evaluated by SQL over the saved rows (with every value
// bound as a parameter) and in memory over rows with unsaved changes, so both give the same answer.
class FetchRequest final
{
public:
    enum class Test { Equal, NotEqual, IsNull, IsNotNull, BelongsTo };

    struct Condition
    {
        int attribute = -1;
        Test test = Test::Equal;
        QVariant value;
        std::shared_ptr<StoreObject> owner;
    };

    struct SortKey
    {
        int attribute;
        bool ascending;
    };

    explicit FetchRequest(const Entity& entity);

    const Entity& entity() const { return *m_entity; }

    // An equal test against nothing is a test for nothing, as it is for the phone's predicates.
    FetchRequest& equal(int attribute, const QVariant& value);
    // Also true for a row where the attribute is not set.
    FetchRequest& notEqual(int attribute, const QVariant& value);
    FetchRequest& isNull(int attribute);
    FetchRequest& isNotNull(int attribute);
    // Rows owned by the given row (a message of an order).
    FetchRequest& belongsTo(const std::shared_ptr<StoreObject>& owner);
    // Rows that meet every condition of at least one of the alternatives, requests of the same entity
    // whose own groups, order and limit are not used. No alternative matches no row.
    FetchRequest& anyOf(const QList<FetchRequest>& alternatives);
    FetchRequest& sortBy(int attribute, bool ascending = true);
    // At most this many rows; 0 for all.
    FetchRequest& limit(int count);
    // A list that follows the request reads its rows this many at a time, as they are first asked for;
    // 0 reads them all at once. Fetching the rows directly reads them all whatever it says.
    FetchRequest& batchSize(int count);

    const QList<Condition>& conditions() const { return m_conditions; }
    const QList<QList<QList<Condition>>>& groups() const { return m_groups; }
    const QList<SortKey>& sortKeys() const { return m_sortKeys; }
    int fetchLimit() const { return m_limit; }
    int fetchBatchSize() const { return m_batchSize; }

    bool matches(const StoreObject& object) const;
    // The request's order, with the row id (unsaved rows last, in the order they were made) breaking ties.
    bool lessThan(const StoreObject& left, const StoreObject& right) const;
    // The same order against a saved row known only by its id and its values of the sort keys.
    bool lessThan(const StoreObject& left, const QVariantList& rightSortValues, qint64 rightId) const;

    // " WHERE ..." (or nothing) with its values appended to bindings, and " ORDER BY ...".
    QString whereClause(QVariantList& bindings) const;
    QString orderClause() const;

    static QString quoted(const QString& identifier);

private:
    bool met(const Condition& condition, const StoreObject& object) const;
    QString clause(const Condition& condition, QVariantList& bindings) const;

    const Entity* m_entity;
    QList<Condition> m_conditions;
    QList<QList<QList<Condition>>> m_groups;
    QList<SortKey> m_sortKeys;
    int m_limit = 0;
    int m_batchSize = 0;
};

} // namespace lantu
