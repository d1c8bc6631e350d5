#include "DeviceScreenHeight.h"

#include <Screen.h>

int DeviceScreenHeight::getDeviceTypeByHeight()
{
    return Screen::bounds().height() > Screen::kShortHeight ? kTallScreen : kShortScreen;
}
