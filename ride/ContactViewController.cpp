/*
 * Builds the contact-invitation screen: after the base controller loads, it sets the title and a
 * back button and nothing else.
 */
#include "ride/ContactViewController.h"

#include "platform/Localization.h"

namespace lantu {

ContactViewController::ContactViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void ContactViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("邀请好友"));
    setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
