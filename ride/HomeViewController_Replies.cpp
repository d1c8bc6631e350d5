#include "ride/HomeViewController.h"

#include "app/AppNotifications.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/NotificationCenter.h"
#include "platform/views/ProgressHud.h"
#include "ride/ClientConfigStore.h"
#include "ride/HomeReplyRules.h"
#include "ride/Logging.h"

namespace lantu {

// Any answer to the screen's publication ends its progress HUD, whatever command it names.
void HomeViewController::cnNetworkEngineDataReceivedTag(CnNetworkEngine*, const QVariantMap& data, CnAPIRequest* tag)
{
    const bool ownPublication = m_publication && tag == m_publication;
    if (ownPublication) {
        m_publication = nullptr;
        ProgressHud::hideHUDForViewAnimated(window(), true);
    }
    switch (commandOf(data)) {
    case ServiceCommand::PublishOrder:
    case ServiceCommand::PublishDateOrder:
        if (!ownPublication)
            ProgressHud::hideHUDForViewAnimated(window(), true);
        published(data);
        return;
    case ServiceCommand::ClientConfig: {
        // Anything but a dictionary the preferences can hold is never stored: the stored configuration (or the
        // defaults) stays in place.
        const std::optional<QVariantMap> config
            = ClientConfigStore::configurationOf(data.value(QStringLiteral("result")));
        if (!config)
            qCInfo(lcHome) << "client configuration that is no dictionary, or nested too deeply, ignored";
        getClientConfig(config);
        return;
    }
    case ServiceCommand::GetInfoTextBeforePub:
        if (const std::optional<QStringList> texts = TickerSequence::textsOf(data.value(QStringLiteral("result"))))
            setTickerTexts(*texts);
        return;
    case ServiceCommand::GetNearbyDriversBefore:
        if (isLatestTaxiRequest(tag))
            nearbyDriversReceived(data);
        return;
    case ServiceCommand::GetAdHome:
        advertisementsReceived(data);
        return;
    default:
        return;
    }
}

// An answer or failure of a taxi request that a later one replaced tells nothing.
bool HomeViewController::isLatestTaxiRequest(const CnAPIRequest* tag) const
{
    return tag && tag == m_taxiRequest;
}

// The failures of the home screen's requests, as HomeReplyRules sorts them.
void HomeViewController::cnNetworkEngineErrorTag(CnNetworkEngine*, const Error& error, CnAPIRequest* tag)
{
    if (m_publication && tag == m_publication)
        m_publication = nullptr;
    if (tag && tag->requestCmd() == ServiceCommand::GetNearbyDriversBefore && !isLatestTaxiRequest(tag))
        return;
    if (ProgressHudAdditions::HUDisShowing(window()))
        ProgressHud::hideHUDForViewAnimated(window(), true);
    const HomeReplyRules::Failure failure = HomeReplyRules::failure(error);
    qCInfo(lcHome) << "home request failed:" << error.code;
    switch (failure) {
    case HomeReplyRules::Failure::Network:
    case HomeReplyRules::Failure::NetworkTicker:
        networkTrouble(failure == HomeReplyRules::Failure::NetworkTicker);
        return;
    case HomeReplyRules::Failure::InvalidToken:
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        return;
    case HomeReplyRules::Failure::AccountFreeze:
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kAccountFreeze, this);
        return;
    case HomeReplyRules::Failure::ClientConfig:
        getClientConfig(std::nullopt);
        return;
    case HomeReplyRules::Failure::TickerEmpty:
        setTickerTexts({ kNoTaxisText });
        return;
    case HomeReplyRules::Failure::NearbyTaxis:
        m_taxis.failed();
        scheduleZoomRect();
        return;
    case HomeReplyRules::Failure::OtherToast:
        CnToastView::showToastText(window(), kNetworkTroubleText);
        return;
    case HomeReplyRules::Failure::Silent:
        return;
    case HomeReplyRules::Failure::ServiceMessage:
    case HomeReplyRules::Failure::BookingTime:
    case HomeReplyRules::Failure::PublishFailed:
        publishFailed(failure, error);
        return;
    }
}

// Every network failure: a taxi request it caught is over (and releases the first zoom), and the stored or
// default client configuration is put in place.
void HomeViewController::networkTrouble(bool tickerToo)
{
    CnToastView::showToastText(window(), kNetworkTroubleText);
    if (m_taxis.networkFailure())
        scheduleZoomRect();
    if (tickerToo)
        setTickerTexts({ kNoTaxisText });
    getClientConfig(std::nullopt);
}

} // namespace lantu
