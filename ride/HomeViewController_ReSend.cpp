#include "ride/HomeViewController.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/views/ProgressHud.h"
#include "ride/DestinationViewController.h"
#include "ride/Logging.h"
#include "ride/PublishRequest.h"
#include "ride/ReSendDecision.h"

namespace lantu {

// The record goes out again as the last publication left it, marked as a re-publication; a booking whose
// time has passed goes back to the publishing screen, and a booked spoken request is not sent again.
void HomeViewController::reSendOrder()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    const ReSendDecision::Decision decision
        = ReSendDecision::decide(account->orderInfo(), Scheduler::instance()->now());
    account->orderInfo() = decision.record;
    const QVariantMap& record = account->orderInfo();
    CnNetworkEngine* engine = CnNetworkEngine::sharedInstance();
    switch (decision.action) {
    case ReSendDecision::Action::Nothing:
        return;
    case ReSendDecision::Action::OpenPublishingScreen: {
        reloadHistoryTable();
        auto* screen = new DestinationViewController(record.value(QStringLiteral("from")).toString(),
            PublishRequest::ModeText, m_historyList.shared(), m_city, m_chooseFromDic);
        // Before its view loads, which is when it fills its destination field.
        screen->setToAddress(record.value(QStringLiteral("to")).toString());
        pushViewControllerCustom(screen);
        return;
    }
    case ReSendDecision::Action::PublishImmediate:
        showPublishingHud();
        m_publication = decision.voice ? engine->publishAudioOrderFileDelegate(record, account->audioFile(), this)
                                       : engine->publishOrderDelegate(record, this);
        break;
    case ReSendDecision::Action::PublishNearBookingNow:
        showPublishingHud();
        m_publication = engine->publishOrderDelegate(record, this);
        break;
    case ReSendDecision::Action::PublishBooked:
        showPublishingHud();
        m_publication = engine->publishDateOrderDelegate(record, this);
        break;
    }
    if (!m_publication) {
        qCWarning(lcHome) << "re-publication not sent";
        ProgressHud::hideHUDForViewAnimated(window(), true);
    }
}

} // namespace lantu
