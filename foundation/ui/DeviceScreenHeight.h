#pragma once

namespace lantu {

// Tells the short phone screen from the tall one, for screens with two layouts.
class DeviceScreenHeight final
{
public:
    static constexpr int kShortScreen = 7;
    static constexpr int kTallScreen = 8;

    // kShortScreen for a screen 480 points high or less, kTallScreen for a taller one.
    static int getDeviceTypeByHeight();

private:
    DeviceScreenHeight() = delete;
};

} // namespace lantu
