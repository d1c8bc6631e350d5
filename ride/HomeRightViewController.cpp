#include "ride/HomeRightViewController.h"

namespace lantu {

HomeRightViewController::HomeRightViewController(
    HomeRightViewOperateDelegate* delegate, const QString& city, QWidget* parent)
    : BaseViewController(parent)
    , m_delClick(delegate)
    , m_currentCity(city)
{
    if (m_delClick)
        m_delClick->hasRightMenuUpdate(false);
}

void HomeRightViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(45, 48, 51));
    setPalette(colours);
}

// The profile, its figures and the unread counts come with the menu's rows.
void HomeRightViewController::downloadUserProfile(bool) { }

void HomeRightViewController::reloadUserProfileAndTableView() { }

void HomeRightViewController::reloadInfoByCityConfig(const QString& city)
{
    m_currentCity = city;
}

void HomeRightViewController::reloadMessage() { }

} // namespace lantu
