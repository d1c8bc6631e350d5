#pragma once

#include "app/store/Entity.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace lantu {

class LocalStore;

// One stored row as an object. The store keeps at most one object per row, so everyone holding a row
// holds the same object and sees every change made through any holder. Changes stay in memory until the
// store saves; an object with unsaved changes is kept alive by its store, a clean one lives as long as
// somebody holds it. Values that are not attributes live only in the object.
class StoreObject : public std::enable_shared_from_this<StoreObject>
{
public:
    virtual ~StoreObject();
    Q_DISABLE_COPY_MOVE(StoreObject)

    const Entity& entity() const { return *m_entity; }
    // The row id, or 0 until the row has been saved for the first time.
    qint64 objectId() const { return m_id; }
    // The store the row belongs to; null once its deletion has been saved or the store is gone.
    LocalStore* store() const;

    bool isInserted() const { return m_state == State::Inserted; }
    bool isUpdated() const { return m_state == State::Updated; }
    // Deleted, whether the deletion has been saved yet or not.
    bool isDeleted() const { return m_state == State::Deleted || m_state == State::Removed; }
    bool hasChanges() const
    {
        return m_state == State::Inserted || m_state == State::Updated || m_state == State::Deleted;
    }

    // An attribute's value; nothing (an invalid QVariant) when the attribute is not set.
    QVariant value(int attribute) const { return m_values[attribute]; }
    // Sets an attribute, converted to its kind. A deleted row takes no more changes.
    void setValue(int attribute, const QVariant& value);

protected:
    // values: an array member of the subclass with one value for each of the entity's attributes, so that a row's
    // object and its values are one allocation, made and freed for every row a fetch reads.
    StoreObject(const Entity& entity, QVariant* values);

    QString text(int attribute) const { return m_values[attribute].toString(); }
    qint64 integer(int attribute) const { return m_values[attribute].toLongLong(); }
    double real(int attribute) const { return m_values[attribute].toDouble(); }
    bool flag(int attribute) const { return m_values[attribute].toBool(); }
    // The attribute number that stands for the owner in markChanged.
    static constexpr int kOwner = 63;
    // Tells the store that an attribute (or the owner) of this row changed.
    void markChanged(int attribute);

    // The row that owns this one, for entities that belong to another.
    virtual std::shared_ptr<StoreObject> owner() const { return {}; }
    virtual qint64 ownerId() const { return 0; }
    virtual void setOwnerFromStore(qint64 ownerId) { Q_UNUSED(ownerId) }

private:
    friend class LocalStore;
    friend class FetchRequest;

    enum class State { Clean, Inserted, Updated, Deleted, Removed };

    const Entity* m_entity;
    LocalStore* m_store = nullptr; // cleared by the store when it goes first
    QVariant* m_values; // the subclass's, one for each attribute of the entity
    qint64 m_id = 0;
    quint64 m_sequence = 0;
    quint64 m_changed = 0; // one bit per attribute changed since the last save, bit kOwner for the owner
    State m_state = State::Clean;
};

} // namespace lantu
