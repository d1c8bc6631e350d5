#include "foundation/ui/NavigationBarThemeStyle.h"

#include "foundation/CnHelper.h"
#include "platform/views/NavigationBar.h"

namespace lantu {

void NavigationBarThemeStyle::install()
{
    const char* picture = CnHelper::getDeviceSystemVersion() < 7 ? "top_bar.png" : "top_bar64.png";
    NavigationBar::setDefaultBackgroundImage(Image::named(QLatin1String(picture)));
    NavigationBar::setDefaultTintColor(QColor(170, 170, 170));
}

} // namespace lantu
