#include "ride/HomeViewController.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"
#include "ride/Logging.h"
#include "ride/NextStepRules.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiView.h"

namespace lantu {

namespace {

constexpr double kShowSeconds = 0.6;

const std::array<QString, 3> kQuickCallEvents { QStringLiteral("GoHomePressed"), QStringLiteral("GoWorkPressed"),
    QStringLiteral("GoOtherPressed") };

} // namespace

void HomeViewController::refreshQuickCallTaxiView(int type)
{
    if (m_qcView)
        m_qcView->refreshQuickViews(type);
}

// The buttons show once a city is known (their places are that city's), and only once.
void HomeViewController::showQuickCallTaxi()
{
    if (!m_city.isEmpty() && m_qcView && !m_qcView->isShowIng())
        m_qcView->showQuickButtonDelayDelayShow(kShowSeconds, 0);
}

// A tap on a quick-call button, unless the passenger is busy with the pick-up tooltip or the search panel:
// a place not stored yet is chosen first; the first three confirmed quick calls of a passenger count down
// before they go out.
void HomeViewController::quickCallTaxi(int type)
{
    if (m_headContainer && m_headContainer->isSelected())
        return;
    if (m_searchView && !m_searchView->isHidden())
        return;
    if (!hasSession()) {
        gotoLogin(nullptr);
        return;
    }
    if (type >= 0 && type < int(kQuickCallEvents.size()))
        Analytics::instance()->event(kQuickCallEvents.at(type));
    if (const std::optional<QString> refusal = NextStepRules::quickCallRefusal(m_ctfFrom->text())) {
        CnToastView::showToastText(window(), *refusal);
        return;
    }
    if (const std::optional<QString> refusal
        = NextStepRules::pointRefusal(m_coordinate.latitude(), m_coordinate.longitude())) {
        CnToastView::showToastText(window(), *refusal);
        return;
    }
    const std::optional<QVariantList> places = PinHelper::getQuickCallTaxiLocation(type);
    if (!places || places->isEmpty()) {
        showSearchView(type);
        return;
    }
    const QVariantMap place = places->constFirst().toMap();
    if (!PinHelper::isNeedWarnQuickCallTaxi(CnLoginInfo::instance()->uid())) {
        sendImmediateOrder(place);
        return;
    }
    if (m_countDownView)
        return;
    m_countDownView = new CountDownView(QRect(QPoint(0, 0), Screen::bounds().size()));
    m_countDownView->setDelegate(this);
    m_countDownView->setCustomTag(place);
    m_countDownView->viewBg()->setParent(this);
    m_countDownView->viewBg()->show();
    m_countDownView->setParent(this);
    m_countDownView->show();
    m_countDownView->raise();
    m_countDownView->reStartCountDown();
}

// A confirmed quick call counts even when its pick-up no longer passes.
void HomeViewController::countDownComplete(const QVariantMap& place)
{
    sendImmediateOrder(place);
    PinHelper::setWarnQuickCallTaxi(CnLoginInfo::instance()->uid());
}

// An immediate text request from the pick-up to the place, straight to the service.
void HomeViewController::sendImmediateOrder(const std::optional<QVariantMap>& place)
{
    if (!place)
        return;
    const QString pickUpText = NextStepRules::withoutSpaces(m_ctfFrom->text());
    if (pickUpText.size() <= 1) {
        CnToastView::showToastText(window(), Localization::text("起点地址太短啦"));
        return;
    }
    if (const std::optional<QString> refusal
        = NextStepRules::pointRefusal(m_coordinate.latitude(), m_coordinate.longitude())) {
        CnToastView::showToastText(window(), *refusal);
        return;
    }
    if (m_qcView)
        m_qcView->setCurrentLocation(*place);
    CnLoginInfo* account = CnLoginInfo::instance();
    const NextStepRules::PickUp pickUp { pickUpText, m_coordinate.latitude(), m_coordinate.longitude(),
        m_isUpdateLocation, account->uid() };
    account->orderInfo() = NextStepRules::withQuickCallKeys(account->orderInfo(), pickUp, *place);
    showPublishingHud();
    m_publication = CnNetworkEngine::sharedInstance()->publishOrderDelegate(account->orderInfo(), this);
    if (!m_publication) {
        qCWarning(lcHome) << "quick call not sent";
        ProgressHud::hideHUDForViewAnimated(window(), true);
    }
}

} // namespace lantu
