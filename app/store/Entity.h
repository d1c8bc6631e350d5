#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace lantu {

class StoreObject;

// The description of one stored entity: its table, its attributes in column order and, for an entity
// that belongs to another one, the column that holds the owner's row id. Row objects, fetch requests
// and the store all work from these descriptions, so every identifier in the store's SQL comes from
// here and never from a value.
struct Entity
{
    enum class Kind { Text, Integer, Real, Boolean };

    struct Attribute
    {
        QString name;
        Kind kind;
    };

    int index; // the entity's slot in the store's tables of live and pending objects
    QString name;
    std::vector<Attribute> attributes;
    QString ownerColumn; // empty when the entity belongs to no other
    std::shared_ptr<StoreObject> (*create)();

    // A value converted to the attribute's kind; nothing (an invalid QVariant) stays nothing, and so
    // does a null text. Numbers given for a text attribute keep their digits.
    QVariant normalized(int attribute, const QVariant& value) const;
    // SQL ordering of two normalized values of one attribute: nothing first, then by value.
    int compare(int attribute, const QVariant& left, const QVariant& right) const;
};

} // namespace lantu
