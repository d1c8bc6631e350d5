#pragma once

#include <QVariantList>

#include <memory>

namespace lantu {

class StoreObject;

// One row of a fetch's result before its object is read: the row id and its values of the request's sort
// keys, enough to keep the result in order. object is the row once it has been read (always set for a
// row with unsaved changes, which has no saved version to read).
struct FetchedRow
{
    qint64 id = 0;
    QVariantList sortValues;
    std::shared_ptr<StoreObject> object;
};

} // namespace lantu
