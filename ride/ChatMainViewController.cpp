/*
 * Sets up the assistant conversation screen: after the base class has loaded, it sets the
 * localized title and back button.
 */
#include "ride/ChatMainViewController.h"

#include "platform/Localization.h"

namespace lantu {

ChatMainViewController::ChatMainViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void ChatMainViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("岚途小助手"));
    setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
