#pragma once

#include "foundation/ui/BaseViewController.h"
#include "platform/DelegatePointer.h"
#include "ride/HomeRightViewOperateDelegate.h"

namespace lantu {

// The home screen's right side menu (the passenger's own items), which lies under the home content and
// shows when the content slides left. So far its panel and the operations the home screen's container
// calls, which change nothing yet: the rows, the profile and the unread counts come with the side menus.
// At creation it tells the home screen that nothing is new, which puts the menu button in the head bar.
// Made by the home screen, its delegate (held without ownership), whenever a passenger signs in, with the
// city of the pick-up; owned by the home screen.
class HomeRightViewController final : public BaseViewController
{
    Q_OBJECT
public:
    HomeRightViewController(HomeRightViewOperateDelegate* delegate, const QString& city, QWidget* parent = nullptr);

    HomeRightViewOperateDelegate* del_click() const { return m_delClick.get(); }
    QString current_city() const { return m_currentCity; }

    // Asks for the passenger's profile; with refreshNow it is applied as soon as it arrives.
    void downloadUserProfile(bool refreshNow);
    void reloadUserProfileAndTableView();
    void reloadInfoByCityConfig(const QString& city);
    void reloadMessage();

protected:
    void viewDidLoad() override;

private:
    DelegatePointer<HomeRightViewOperateDelegate> m_delClick;
    QString m_currentCity;
};

} // namespace lantu
