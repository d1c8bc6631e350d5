#pragma once

#include <QtGlobal>

namespace lantu {

// The progress curve of the quick-call views' bouncing moves: from 0 to 1, swinging past the end and back
// a given number of times with a shrinking swing, and exactly 1 at the end. Never instantiated.
class BounceCurve final
{
public:
    static qreal value(qreal progress, int bounces);

private:
    BounceCurve() = delete;
};

} // namespace lantu
