/*
 * Returns one minus a cosine damped by (1 − p)², so progress 0 gives 0 and progress 1 gives
 * exactly 1.
 */
#include "ride/BounceCurve.h"

#include <cmath>
#include <numbers>

namespace lantu {

qreal BounceCurve::value(qreal progress, int bounces)
{
    const qreal p = qBound<qreal>(0, progress, 1);
    const qreal damping = (1 - p) * (1 - p);
    return 1 - std::cos(std::numbers::pi * (bounces + 0.5) * p) * damping;
}

} // namespace lantu
