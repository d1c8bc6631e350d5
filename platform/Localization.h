#pragma once

#include <QString>

namespace lantu {

// Texts shown to the user are looked up with the Chinese text itself as the key, so the key is also
// the text when no translation is installed.
class Localization final
{
public:
    static QString text(const char* key);

private:
    Localization() = delete;
};

} // namespace lantu
