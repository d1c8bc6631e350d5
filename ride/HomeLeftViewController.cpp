#include "ride/HomeLeftViewController.h"

namespace lantu {

HomeLeftViewController::HomeLeftViewController(HomeLeftViewOperateDelegate* delegate, QWidget* parent)
    : BaseViewController(parent)
    , m_delClick(delegate)
{
    if (m_delClick)
        m_delClick->hasLeftMenuUpdate(false);
}

void HomeLeftViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(45, 48, 51));
    setPalette(colours);
}

} // namespace lantu
