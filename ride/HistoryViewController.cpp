/*
 * Sets the history screen's title and back button once its view loads, after the base class has
 * finished its own loading.
 */
#include "ride/HistoryViewController.h"

#include "platform/Localization.h"

namespace lantu {

HistoryViewController::HistoryViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void HistoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("历史订单"));
    setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
