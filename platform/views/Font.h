#pragma once

#include <QFont>

namespace lantu {

// The system font at a size in points, with a Chinese face so that every text of the app looks alike.
class Font final
{
public:
    static QFont systemFontOfSize(qreal points);
    static QFont boldSystemFontOfSize(qreal points);

private:
    Font() = delete;
};

} // namespace lantu
