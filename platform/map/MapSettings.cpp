/*
 * Each getter returns its setting from AppSettings, passing the matching default declared in the
 * header as the fallback value.
 */
#include "platform/map/MapSettings.h"

#include "platform/AppSettings.h"

namespace lantu {

QString MapSettings::tileTemplate()
{
    return AppSettings::value(kTilesKey, kDefaultTiles);
}

QString MapSettings::searchHost()
{
    return AppSettings::value(kSearchHostKey, kDefaultSearchHost);
}

QString MapSettings::searchPort()
{
    return AppSettings::value(kSearchPortKey, kDefaultSearchPort);
}

QString MapSettings::searchKey()
{
    return AppSettings::value(kSearchKeyKey, kDefaultSearchKey);
}

} // namespace lantu
