/*
 * Gives a row object its entity and value array, asks its store to forget it when destroyed, and
 * turns setValue into a normalized write plus a changed bit that is reported to the store.
 */
#include "app/store/StoreObject.h"

#include "app/store/LocalStore.h"

namespace lantu {

StoreObject::StoreObject(const Entity& entity, QVariant* values)
    : m_entity(&entity)
    , m_values(values)
{
}

StoreObject::~StoreObject()
{
    // Only a saved row, one with a nonzero id, is forgotten.
    if (m_store && m_id != 0)
        m_store->forget(*this);
}

LocalStore* StoreObject::store() const
{
    return m_store;
}

void StoreObject::setValue(int attribute, const QVariant& value)
{
    if (isDeleted())
        return;
    QVariant converted = m_entity->normalized(attribute, value);
    QVariant& current = m_values[attribute];
    // An equal value sets no bit and schedules no write.
    if (current.isValid() == converted.isValid() && m_entity->compare(attribute, current, converted) == 0)
        return;
    current = std::move(converted);
    markChanged(attribute);
}

void StoreObject::markChanged(int attribute)
{
    m_changed |= quint64(1) << attribute;
    if (m_store)
        m_store->objectDidChange(*this);
}

} // namespace lantu
