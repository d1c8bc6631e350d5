#include "trip/AppraiseViewController.h"

#include "platform/Localization.h"

namespace lantu {

AppraiseViewController::AppraiseViewController(int onBoard, const std::shared_ptr<HistroyList>& item, bool isNewRoom,
    AppraiseCallBackDelegate* delegate, QWidget* parent)
    : BaseViewController(parent)
    , m_onBoard(onBoard)
    , m_item(item)
    , m_isNewRoom(isNewRoom)
    , m_delegate(delegate)
{
}

void AppraiseViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("评价司机"));
    setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
