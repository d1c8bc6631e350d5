#include "ride/HomeViewController.h"

#include "app/AppDelegate.h"
#include "foundation/AdvManager.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/OrderInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "promo/AdViewController.h"
#include "ride/ClientConfigStore.h"
#include "ride/HomeRightViewController.h"
#include "ride/Logging.h"
#include "ride/QuickCallTaxiView.h"

namespace lantu {

namespace {

// An advertisement's line leaves room for its "详情" mark.
constexpr int kAdvertisementLineWidth = 280;
constexpr double kQuickCallShowSeconds = 0.6;

QVariantMap positionOf(const QGeoCoordinate& position)
{
    return { { QStringLiteral("lat"), position.latitude() }, { QStringLiteral("lng"), position.longitude() } };
}

} // namespace

// One step of the ticker: the next item slides in from below the strip while the one on show slides out at
// the top. The line that comes in is the one waiting below the strip; while a slide runs, none waits.
void HomeViewController::scrollText()
{
    const int barHeight = m_btnHolder->height();
    if (m_tickerSlide.isRunning())
        return;
    const bool firstWaits = m_infoLabel1->y() == barHeight;
    if (!firstWaits && m_infoLabel2->y() != barHeight)
        return;
    Label* incoming = firstWaits ? m_infoLabel1 : m_infoLabel2;
    Label* incomingDetail = firstWaits ? m_infoDetailLabel1 : m_infoDetailLabel2;
    Label* outgoing = firstWaits ? m_infoLabel2 : m_infoLabel1;
    Label* outgoingDetail = firstWaits ? m_infoDetailLabel2 : m_infoDetailLabel1;
    const std::optional<TickerSequence::Item> item = m_ticker.next(int(m_marrAd.size()), int(m_marrDriverInfo.size()));
    if (!item)
        return;
    if (item->advertisement) {
        const QVariantMap advertisement = m_marrAd.at(item->index).toMap();
        incoming->setText(advertisement.value(QStringLiteral("advdesc")).toString());
        AdvManager::sharedInstance()->advShowStartWithType(advertisement, AdvManager::AdvSlotHomeTopBar);
        incomingDetail->show();
        incoming->setGeometry(0, barHeight, kAdvertisementLineWidth, incoming->height());
        // Only an advertisement opens something when tapped.
        m_btnHolder->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    } else {
        m_btnHolder->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        incoming->setText(m_marrDriverInfo.at(item->index));
        incomingDetail->hide();
        incoming->setGeometry(0, barHeight, Screen::bounds().width(), incoming->height());
        if (item->firstText)
            Scheduler::instance()->cancel(m_scrollTextCall);
    }
    slideTicker(incoming, incomingDetail, outgoing, outgoingDetail, TickerSequence::dwellMs(*item, m_marrAd));
}

void HomeViewController::slideTicker(
    Label* incoming, Label* incomingDetail, Label* outgoing, Label* outgoingDetail, qint64 dwellMs)
{
    const int barHeight = m_btnHolder->height();
    const bool detailComes = !incomingDetail->isHidden();
    m_tickerSlide = Animation::run(
        this, TickerSequence::kSlideMs, QEasingCurve::InOutQuad,
        [=](qreal progress) {
            const int in = qRound(barHeight * (1 - progress));
            const int out = -qRound(barHeight * progress);
            incoming->move(0, in);
            if (detailComes)
                incomingDetail->move(incomingDetail->x(), in);
            outgoing->move(outgoing->x(), out);
            outgoingDetail->move(outgoingDetail->x(), out);
        },
        [this, outgoing, outgoingDetail, barHeight, dwellMs] {
            outgoing->move(outgoing->x(), barHeight);
            outgoingDetail->move(outgoingDetail->x(), barHeight);
            m_ticker.slideEnded();
            Scheduler* scheduler = Scheduler::instance();
            scheduler->cancel(m_scrollTextCall);
            m_scrollTextCall = scheduler->singleShot(dwellMs, this, [this] { scrollText(); });
        });
}

// The set-up text alone is on show already and does not move.
void HomeViewController::startInfoAnimation()
{
    if (m_ticker.canStart(int(m_marrAd.size()), m_marrDriverInfo))
        scrollText();
}

// A slide under way still ends and plans its next step, which the next stop or appearance deals with.
void HomeViewController::stopInfoAnimation()
{
    m_ticker.stopped();
    if (const std::optional<int> current = m_ticker.currentAdvertisement(int(m_marrAd.size())))
        AdvManager::sharedInstance()->advShowStopWithType(m_marrAd.at(*current).toMap(), AdvManager::AdvSlotHomeTopBar);
    Scheduler::instance()->cancel(m_scrollTextCall);
}

// The bar takes taps only while an advertisement is on show. An address that is no web page opens nothing.
void HomeViewController::onClickScrollAd()
{
    const std::optional<int> current = m_ticker.currentAdvertisement(int(m_marrAd.size()));
    if (!current)
        return;
    const QVariantMap advertisement = m_marrAd.at(*current).toMap();
    const std::optional<QUrl> page = TickerSequence::pageOf(advertisement);
    if (!page) {
        qCInfo(lcHome) << "advertisement without a web page left closed";
        return;
    }
    pushViewControllerCustom(new AdViewController(advertisement.value(QStringLiteral("advdesc")).toString(), *page));
    AdvManager::sharedInstance()->advDidClickLinkWithType(advertisement, AdvManager::AdvSlotHomeTopBar);
}

void HomeViewController::setTickerTexts(const QStringList& texts)
{
    m_marrDriverInfo = texts;
    startInfoAnimation();
}

// An answer of the service: its list replaces the advertisements (none when it names none); a list of
// anything but dictionaries holds no advertisement.
void HomeViewController::advertisementsReceived(const QVariantMap& reply)
{
    if (!reply.contains(QStringLiteral("result")))
        return;
    QVariantList advertisements;
    for (const QVariant& item :
        reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("advinfo")).toList()) {
        if (item.typeId() == QMetaType::QVariantMap)
            advertisements.append(item);
    }
    AdvManager::sharedInstance()->addNewAdvToManagerWithType(advertisements, AdvManager::AdvSlotHomeTopBar);
    m_marrAd = advertisements;
    startInfoAnimation();
}

void HomeViewController::getClientConfig(const std::optional<QVariantMap>& config)
{
    const QVariantMap held = ClientConfigStore::getClientConfig(config);
    if (AppDelegate* app = AppDelegate::sharedDelegate())
        app->setClientConfig(held);
}

// Both geocoders report the pick-up's city; only a new one brings the city's configuration,
// advertisements, voice request button, menu and update check.
void HomeViewController::getClientConfigAndAd(const QString& city)
{
    const std::optional<QString> current = m_city.isEmpty() ? std::nullopt : std::optional(m_city);
    const ClientConfigStore::CityChange change = ClientConfigStore::cityChange(current, city);
    if (change == ClientConfigStore::CityChange::Ignored)
        return;
    if (change == ClientConfigStore::CityChange::First && m_qcView && !m_qcView->isShowIng() && m_isZoomComplate)
        m_qcView->showQuickButtonDelayDelayShow(kQuickCallShowSeconds, 0);
    if (change != ClientConfigStore::CityChange::Same) {
        CnNetworkEngine::sharedInstance()->clientConfigDelegate(city, this);
        getAdHome(city);
        showVoiceView(city);
        if (m_vcRight && !m_menu.showingLeftView && !m_menu.showingRightView)
            m_vcRight->reloadInfoByCityConfig(city);
        if (AppDelegate* app = AppDelegate::sharedDelegate())
            app->checkForUpdate(city);
    }
    m_city = city;
    CnLoginInfo::instance()->orderInfo().insert(OrderInfo::kCity, city);
}

void HomeViewController::getAdHome(const QString& city)
{
    QVariantMap params = positionOf(m_position.userLocation());
    params.insert(QStringLiteral("city"), city);
    CnNetworkEngine::sharedInstance()->getAdHomeDelegate(params, this);
}

void HomeViewController::getDriverInfoInText()
{
    CnNetworkEngine::sharedInstance()->getInfoTextBeforePubDelegate(positionOf(m_position.userLocation()), this);
}

} // namespace lantu
