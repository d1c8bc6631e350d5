#pragma once

#include <QString>

namespace lantu {

// The app's look for every navigation bar: the green bar picture stretched over the bar and a light grey
// tint for the bar's own items.
class NavigationBarThemeStyle final
{
public:
    static void install();
    // The bar picture for the system version: "top_bar.png" before system 7, "top_bar64.png" from 7 on.
    // Every bar background of the app is this picture.
    static QString barPictureName();

private:
    NavigationBarThemeStyle() = delete;
};

} // namespace lantu
