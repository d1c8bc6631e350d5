#pragma once

namespace lantu {

// The app's look for every navigation bar: the green bar picture stretched over the bar and a light grey
// tint for the bar's own items.
class NavigationBarThemeStyle final
{
public:
    static void install();

private:
    NavigationBarThemeStyle() = delete;
};

} // namespace lantu
