/*
 * Builds the advertising and first-use hint parts of the chat screen. The share bar starts as one
 * built-in item made from the order's promotion text. A reverse geocode of the order's position
 * gives the city, the city is sent to the network engine, and advertsArrived appends the adverts
 * that come back. initTuition covers the window with a hint, and touching the cover leads to
 * initAcceptAdv, which centres the acceptance advert over the map. Bar clicks reach chatAdvClick,
 * which opens web pages through the shared page maker.
 */
#include "trip/ChatMainViewController.h"

#include "app/store/HistroyList.h"
#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/WebLinkRule.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CoverView.h"
#include "platform/Localization.h"
#include "platform/map/MapSearch.h"
#include "platform/views/ImageView.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "promo/AcceptAdvView.h"

namespace lantu {

namespace {

// Size of the acceptance advert, which initAcceptAdv centres over the map.
constexpr int kAcceptAdvWidth = 235;
constexpr int kAcceptAdvHeight = 115;
constexpr qreal kTuitionTop = 27.5;
constexpr qreal kTuitionRightGap = 3;
constexpr double kBuiltInInterval = 4.0;

// A function-local static created on first use and shared by every controller. setAdPageMaker
// replaces it for all of them, and applicationAdPageMaker returns a copy of it.
ChatMainViewController::AdPageMaker& adPageMaker()
{
    static ChatMainViewController::AdPageMaker maker;
    return maker;
}

} // namespace

void ChatMainViewController::setAdPageMaker(AdPageMaker maker)
{
    adPageMaker() = std::move(maker);
}

ChatMainViewController::AdPageMaker ChatMainViewController::applicationAdPageMaker()
{
    return adPageMaker();
}

// The hint shows the first time per version a conversation opens at the moment of acceptance.
bool ChatMainViewController::tuitionPending() const
{
    // True only for new rooms, and only while the helper still reports the key as open;
    // initTuition(true) closes the key.
    return m_isNewRoom && CnHelper::tuitionForKey(kTuitionKey);
}

void ChatMainViewController::initTuition(bool flag)
{
    QWidget* window = this->window();
    // Removes any earlier cover with this tag, so repeated calls leave a single cover. When no
    // such cover exists, this deletes a null pointer, which does nothing.
    delete View::viewWithTag(window, kTuitionTag);
    const QRect screen = Screen::bounds();
    auto* cover = new CoverView(QRect(QPoint(0, 0), screen.size()), window);
    cover->setDelegate(this);
    View::setTag(cover, kTuitionTag);
    // Without the flag, the cover carries no pictures and the key stays open.
    if (flag) {
        const Image top = Image::named(QStringLiteral("cover_3"));
        auto* topView = new ImageView(top, cover);
        // The top picture sits 3 px from the right edge and 27.5 px down, rounded by toRect. The
        // bottom picture is anchored to the screen's bottom-right corner.
        topView->setGeometry(
            QRectF(QPointF(screen.width() - top.size().width() - kTuitionRightGap, kTuitionTop), top.size()).toRect());
        const Image bottom = Image::named(QStringLiteral("cover_4"));
        auto* bottomView = new ImageView(bottom, cover);
        bottomView->setGeometry(QRectF(
            QPointF(screen.width() - bottom.size().width(), screen.height() - bottom.size().height()), bottom.size())
                                    .toRect());
        // Marks the hint as shown, so tuitionPending turns false from now on.
        CnHelper::closeTuitionForKey(kTuitionKey);
    }
    cover->show();
    cover->raise();
}

void ChatMainViewController::touchCoverView()
{
    initAcceptAdv();
}

void ChatMainViewController::initAcceptAdv()
{
    // Shown only for new rooms that have an advert name and a map view.
    if (!m_isNewRoom || m_advName.isEmpty() || !m_mapView)
        return;
    const QRect map = m_mapView->geometry();
    auto* view
        = new AcceptAdvView(QRect((map.width() - kAcceptAdvWidth) / 2, map.y() + (map.height() - kAcceptAdvHeight) / 2,
                                kAcceptAdvWidth, kAcceptAdvHeight),
            this);
    view->show();
    view->raise();
    view->setAdvInfoWithWordWithAdvId(m_advName, m_showTip, m_advId);
    // Kept so that acceptAdvView can return it.
    m_acceptAdv = view;
}

QWidget* ChatMainViewController::acceptAdvView() const
{
    return m_acceptAdv;
}

void ChatMainViewController::initAdvView()
{
    // Assistant conversations, and screens without an order, get no share bar.
    if (m_isAssistant || !m_histroyListItem)
        return;
    const QString promInfo = m_histroyListItem->promInfo();
    // Resets the list to the single built-in item. Its advid of -1 is what chatAdvClick
    // recognises, and its desc falls back to the built-in text when the order has no promotion
    // text.
    m_marrayAdv = { QVariantMap {
        { QStringLiteral("advid"), -1 },
        { QStringLiteral("desc"), promInfo.isEmpty() ? Localization::text(kBuiltInAdvText) : promInfo },
        { QStringLiteral("subdesc"), QString() },
        { QStringLiteral("advurl"), QString() },
        { QStringLiteral("btntext"), Localization::text("分享") },
        { QStringLiteral("icon"), QStringLiteral("chat_ad_ico_pic02.png") },
        { QStringLiteral("interval"), kBuiltInInterval },
    } };
    const int height = Screen::bounds().height();
    // The bar is 52 px high and sits 162 px above the bottom of the screen.
    m_viewChatAdv = new ChatAdvView(QRect(3, height - 162, 314, 52), m_marrayAdv, this, this);
    m_viewChatAdv->show();
    // Only the result is handled, and it continues in onGetAddrResult; errors have no handler.
    m_search = new MapSearch(this);
    m_search->reverseGeocode(QGeoCoordinate(m_histroyListItem->lat(), m_histroyListItem->lng()), this,
        { .result = [this](const ReverseGeocodeResult& result) { onGetAddrResult(result); }, .error = nullptr });
}

ChatAdvView* ChatMainViewController::chatAdvView() const
{
    return m_viewChatAdv;
}

MapSearch* ChatMainViewController::addressSearch() const
{
    return m_search;
}

void ChatMainViewController::onGetAddrResult(const ReverseGeocodeResult& result)
{
    const QString city = result.addressDetail.city;
    // Without a city, or once the order is gone, no advert request is made.
    if (city.isEmpty() || !m_histroyListItem)
        return;
    CnNetworkEngine::sharedInstance()->getAdCatchOrdersDelegate(
        { { QStringLiteral("city"), city }, { QStringLiteral("lat"), m_histroyListItem->lat() },
            { QStringLiteral("lng"), m_histroyListItem->lng() } },
        this);
}

void ChatMainViewController::advertsArrived(const QVariantMap& data)
{
    const QVariant adverts = data.value(QStringLiteral("result")).toMap().value(QStringLiteral("advinfo"));
    // Only a list found under result.advinfo is accepted. Anything else, or a missing bar, leaves
    // the bar unchanged.
    if (!m_viewChatAdv || adverts.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList list = adverts.toList();
    AdvManager::sharedInstance()->addNewAdvToManagerWithType(list, AdvManager::AdvSlotShareBar);
    // The animation is stopped while the list is replaced and then restarted. New adverts are
    // appended, so the built-in item stays first.
    m_viewChatAdv->stopInfoAnimation();
    m_marrayAdv.append(list);
    m_viewChatAdv->setMarrayAd(m_marrayAdv);
    m_viewChatAdv->startInfoAnimation();
}

// The built-in item shares the ride; an advert opens only a web page and only then counts its click.
void ChatMainViewController::chatAdvClick(const QVariantMap& adv)
{
    if (adv.isEmpty())
        return;
    if (adv.value(QStringLiteral("advid")).toInt() == -1) {
        gotoShare();
        return;
    }
    // Only a URL accepted by WebLinkRule opens a page, and only when a page maker is set;
    // otherwise the click does nothing.
    const std::optional<QUrl> url = WebLinkRule::webAddress(adv.value(QStringLiteral("advurl")).toString());
    if (!url || !m_services.makeAdPage)
        return;
    BaseViewController* page = m_services.makeAdPage(adv.value(QStringLiteral("desc")).toString(), *url);
    NavigationController* navigation = navigationController();
    // A page that cannot be pushed is deleted; when the page itself is null, deleting it does
    // nothing.
    if (!page || !navigation) {
        delete page;
        return;
    }
    navigation->pushViewControllerAnimated(page, true);
    // The click is counted only after the page has been pushed.
    AdvManager::sharedInstance()->advDidClickLinkWithType(adv, AdvManager::AdvSlotShareBar);
}

} // namespace lantu
