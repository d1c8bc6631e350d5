/*
 * Picks two start-up values for the home screen: the history list's row count from screen height
 * and system version, and the first request mode.
 */
#include "ride/HomeScreenRules.h"

namespace lantu {

int HomeScreenRules::minHistoryItemNum(int screenHeight, double systemVersion)
{
    if (screenHeight > 480)
        return kTallScreenRows;
    return systemVersion >= 6 ? kShortScreenRows : kOldSystemRows;
}

int HomeScreenRules::initialOrderMode(qint64 storedMode, bool voiceAllowed)
{
    // Any other stored value (say 3), or voice barred, falls back to text: stored 2 with voice
    // barred gives 1.
    if (voiceAllowed && (storedMode == TextMode || storedMode == VoiceMode))
        return int(storedMode);
    return TextMode;
}

} // namespace lantu
