#include "ride/QuickCallTaxiListViewController.h"

#include "platform/Localization.h"

namespace lantu {

QuickCallTaxiListViewController::QuickCallTaxiListViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void QuickCallTaxiListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("一键打车"));
    setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
