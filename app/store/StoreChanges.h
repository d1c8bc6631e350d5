#pragma once

#include <QList>

#include <memory>

namespace lantu {

class StoreObject;

// The rows one save of the store wrote, for lists that follow the store.
struct StoreChanges
{
    QList<std::shared_ptr<StoreObject>> inserted;
    QList<std::shared_ptr<StoreObject>> updated;
    QList<std::shared_ptr<StoreObject>> deleted;

    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

} // namespace lantu
