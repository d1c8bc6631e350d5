#pragma once

#include <QString>

namespace lantu {

// The account screen's nickname rules: which name it shows and what a typed name becomes before it is
// checked (NicknameRule) and sent. Class operations only; main thread.
class ProfileRules final
{
public:
    // The name whose change is waiting for the service, else the confirmed one, else nothing.
    static QString shownName();
    // Only the plain space (U+0020) goes; other spaces, tabs and line ends stay and count.
    static QString withoutSpaces(const QString& text);

private:
    ProfileRules() = delete;
};

} // namespace lantu
