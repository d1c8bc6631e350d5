#pragma once

#include "platform/Error.h"

#include <QString>

namespace lantu {

// What a nickname must be before it goes to the service, and what a refused one shows. The length is
// counted in UTF-16 units, as the service counts it; the text is taken as typed, spaces included.
// Class operations only.
class NicknameRule final
{
public:
    static constexpr int kShortest = 2;
    static constexpr int kLongest = 16;
    // The service refused the name itself.
    static constexpr qint64 kNameNotAllowed = 3025;

    // The toast for a name that must not be sent, or an empty text for one that may.
    static QString problem(const QString& name);
    // Network trouble, a refused name, or any other failure of the nickname request.
    static QString failureText(const Error& error);

private:
    NicknameRule() = delete;
};

} // namespace lantu
