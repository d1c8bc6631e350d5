#include "ride/HomeViewController.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/views/Window.h"
#include "ride/DestinationViewController.h"
#include "ride/NextStepRules.h"

namespace lantu {

// The pick-up goes into the request record and the publishing screen takes over, sharing the history list.
void HomeViewController::gotoNext(QObject*)
{
    m_ctfFrom->clearFocus();
    if (!m_isLoggedIn) {
        gotoLogin(nullptr);
        return;
    }
    const QString pickUpText = NextStepRules::withoutSpaces(m_ctfFrom->text());
    m_ctfFrom->setText(pickUpText);
    CnLoginInfo* account = CnLoginInfo::instance();
    const NextStepRules::PickUp pickUp { pickUpText, m_coordinate.latitude(), m_coordinate.longitude(),
        m_isUpdateLocation, account->uid() };
    if (const std::optional<QString> refusal
        = NextStepRules::nextStepRefusal(pickUp, m_defBtn && m_defBtn->isVisible())) {
        CnToastView::showToastText(window(), *refusal);
        return;
    }
    account->orderInfo() = NextStepRules::withPickUpKeys(account->orderInfo(), pickUp);
    reloadHistoryTable();
    pushViewControllerCustom(
        new DestinationViewController(pickUpText, m_orderMode, m_historyList.shared(), m_city, m_chooseFromDic));
}

} // namespace lantu
