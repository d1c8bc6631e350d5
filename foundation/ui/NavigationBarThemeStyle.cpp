#include "foundation/ui/NavigationBarThemeStyle.h"

#include "foundation/CnHelper.h"
#include "platform/views/NavigationBar.h"

namespace lantu {

namespace {

// Before system 7 the bar is 44 points high under a status bar of its own; from 7 on it reaches under the
// status bar, 64 points in all.
constexpr int kFirstVersionWithTallBar = 7;

} // namespace

void NavigationBarThemeStyle::install()
{
    NavigationBar::setDefaultBackgroundImage(Image::named(barPictureName()));
    NavigationBar::setDefaultTintColor(QColor(170, 170, 170));
}

QString NavigationBarThemeStyle::barPictureName()
{
    return QLatin1String(
        CnHelper::getDeviceSystemVersion() < kFirstVersionWithTallBar ? "top_bar.png" : "top_bar64.png");
}

} // namespace lantu
