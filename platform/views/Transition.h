#pragma once

#include <QEasingCurve>

namespace lantu {

// How a view changes from what it showed to what it shows now (see Layer): the new picture moves in over
// the old one, pushes it out, or the old one moves away and reveals the new one; the subtype names the side
// the movement starts from. A fade crosses the two pictures.
struct Transition
{
    enum class Type { Fade, MoveIn, Push, Reveal };
    enum class Subtype { FromRight, FromLeft, FromTop, FromBottom };

    Type type = Type::Fade;
    Subtype subtype = Subtype::FromLeft;
    qint64 durationMs = 250;
    QEasingCurve::Type timing = QEasingCurve::Linear;
};

} // namespace lantu
