#pragma once

#include "foundation/ui/BaseViewController.h"
#include "platform/DelegatePointer.h"
#include "ride/HomeLeftViewOperateDelegate.h"

namespace lantu {

// The home screen's left side menu (settings and information), which lies under the home content and
// shows when the content slides right. So far its panel: its rows come with the side menus; at creation it
// tells the home screen that nothing is new, which puts the menu button in the head bar. Made by the home
// screen, its delegate (held without ownership), whenever a passenger signs in; owned by the home screen.
class HomeLeftViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit HomeLeftViewController(HomeLeftViewOperateDelegate* delegate, QWidget* parent = nullptr);

    HomeLeftViewOperateDelegate* del_click() const { return m_delClick.get(); }

protected:
    void viewDidLoad() override;

private:
    DelegatePointer<HomeLeftViewOperateDelegate> m_delClick;
};

} // namespace lantu
