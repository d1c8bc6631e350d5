#pragma once

#include "tests/screens/ReachCheck.h"

#include <QString>

namespace lantu {

// The places of the gallery where one view lies over another by design, so a reach check's finding there is
// no fault: a cover that takes the taps meant for the screen beneath, a translucent hint, a message laid over
// a screen. Each names the gallery pictures, the views found and what covers them (patterns), and why.
class IntendedOverlap final
{
public:
    // Why the finding in the picture is intended, or an empty text when it is not.
    static QString reasonFor(const QString& picture, const ReachCheck::Finding& finding);

private:
    IntendedOverlap() = delete;
};

} // namespace lantu
