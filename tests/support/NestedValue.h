#pragma once

#include <QVariant>

namespace lantu {

// Values nested to a chosen depth, and the depth of a value, for the tests of the bound to which property lists
// are read and written. Class operations only.
class NestedValue final
{
public:
    // A text inside `depth` containers, dictionaries and arrays taking turns from the outside in.
    static QVariant of(int depth);
    // How many dictionaries and arrays hold one another at the value's deepest place: 0 for a text, 1 for an
    // empty list.
    static int levelsOf(const QVariant& value);

private:
    NestedValue() = delete;
};

} // namespace lantu
