#pragma once

#include <QString>

namespace lantu {

// One remembered pick-up name: the text the passenger used and the map point where it was used, with
// how often it was used. Kept by MagicFromAddr.
struct MagicAddrItem
{
    QString addr;
    double lat = 0;
    double lng = 0;
    int weight = 1;
};

} // namespace lantu
