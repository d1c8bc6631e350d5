#include "ride/HomeViewController.h"

#include "ride/Logging.h"

namespace lantu {

// Stands in until the address search panel exists: nothing opens.
void HomeViewController::showSearchView(int type)
{
    qCInfo(lcHome) << "no address search panel yet for type" << type;
}

} // namespace lantu
