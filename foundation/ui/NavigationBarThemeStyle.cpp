#include "NavigationBarThemeStyle.h"

#include "CnHelper.h"

#include <NavigationBar.h>

void NavigationBarThemeStyle::install()
{
    const char* picture = CnHelper::getDeviceSystemVersion() < 7 ? "top_bar.png" : "top_bar64.png";
    NavigationBar::setDefaultBackgroundImage(Image::named(QLatin1String(picture)));
    NavigationBar::setDefaultTintColor(QColor(170, 170, 170));
}
