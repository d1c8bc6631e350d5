#include "ride/HomeViewController.h"

#include "app/AppDelegate.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ViewAnimation.h"
#include "platform/Analytics.h"
#include "platform/views/Window.h"
#include "ride/DestinationViewController.h"
#include "ride/NextStepRules.h"

namespace lantu {

namespace {

// The stamp is the next button's whoever asks, and it is set before any check: a refused tap also opens
// a new window.
bool debounced(QObject* button, const QDateTime& now, qint64 windowMs)
{
    const QDateTime last = ViewAnimation::dateLastClick(button);
    if (last.isValid() && std::abs(last.msecsTo(now)) <= windowMs)
        return true;
    ViewAnimation::setDateLastClick(button, now);
    return false;
}

} // namespace

// The pick-up goes into the request record and the publishing screen takes over, sharing the history list.
void HomeViewController::gotoNext(QObject* sender)
{
    if (debounced(m_nextButton, QDateTime::fromMSecsSinceEpoch(Scheduler::instance()->now()), kNextDebounceMs))
        return;
    if (qobject_cast<Button*>(sender))
        Analytics::instance()->event(QStringLiteral("ContinuePressed"));
    m_ctfFrom->clearFocus();
    if (!hasSession()) {
        gotoLogin(nullptr);
        return;
    }
    const AppDelegate* app = AppDelegate::sharedDelegate();
    if (!app || app->clientConfig().isEmpty())
        getClientConfig(std::nullopt);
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

// The right menu shows the new passenger's stored profile. A request recorded and confirmed before the
// sign-in goes on to the publishing screen; a text request waits for the next tap. A sign-in that comes
// while the passenger speaks or listens to a recording not yet confirmed (the start-up check of a stored
// session) leaves the recording to the passenger: the voice request has no file to hand over yet.
void HomeViewController::loginOk()
{
    if (m_vcRight)
        m_vcRight->initTableViewDataByUserdefault();
    if (!m_voiceRequest || !m_voiceRequest->resumeAfterSignIn())
        return;
    gotoNext(nullptr);
}

} // namespace lantu
