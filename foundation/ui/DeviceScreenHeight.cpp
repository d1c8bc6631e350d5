/*
 * Compares the screen's height with Screen::kShortHeight to pick the short-screen or tall-screen
 * code.
 */
#include "foundation/ui/DeviceScreenHeight.h"

#include "platform/views/Screen.h"

namespace lantu {

int DeviceScreenHeight::getDeviceTypeByHeight()
{
    return Screen::bounds().height() > Screen::kShortHeight ? kTallScreen : kShortScreen;
}

} // namespace lantu
