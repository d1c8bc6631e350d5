#pragma once

#include <QVariant>

namespace lantu {

// Values nested to a chosen depth, for the tests of the bound to which property lists are read and written.
// Class operations only.
class NestedValue final
{
public:
    // A text inside `depth` containers, dictionaries and arrays taking turns from the outside in.
    static QVariant of(int depth);

private:
    NestedValue() = delete;
};

} // namespace lantu
