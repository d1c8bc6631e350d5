#pragma once

#include <QString>

namespace lantu {

// Text helpers of the contact list.
class TKUtilities final
{
public:
    // The number without "-", " ", "(" and ")".
    static QString telephoneWithReformat(const QString& text);

private:
    TKUtilities() = delete;
};

} // namespace lantu
