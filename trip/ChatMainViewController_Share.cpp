/*
 * Builds and shares a map picture, asks for the service's share text, handles payment and share
 * results arriving as app notifications, and answers system-message actions. gotoShare composes
 * the picture and opens the action sheet. actionSheetClickedButtonAtIndex sends it to the chosen
 * platform. The share and payment notifications reach onWeixinShareResult and onPayResult through
 * observers set in observeShareAndPayment. Replies to the share-info and answer requests come back
 * through the Map file's network callbacks.
 */
#include "trip/ChatMainViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/store/ChatMessage.h"
#include "app/store/FetchedResultsController.h"
#include "app/store/HistroyList.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/MessengerClient.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareKit.h"
#include "platform/views/MapView.h"
#include "trip/ChatPaymentRules.h"
#include "trip/ChatShareRules.h"
#include "trip/ChatTableHeadView.h"
#include "trip/DialRules.h"
#include "trip/SystemActionRules.h"

#include <QBuffer>

namespace lantu {

namespace {

constexpr int kThumbnailWidth = 180;
constexpr int kJpegQuality = 50;
constexpr int kBannerHeight = 98;
constexpr int kBannerOverlap = 8;

// Encodes an image into memory in the given format; a quality of −1 leaves the encoder's default.
// The result of the save is not checked.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace

// Share and wallet results come back to the app as notifications and reach this screen through
// these observers.
void ChatMainViewController::observeShareAndPayment()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    center->addObserver(this, AppNotifications::kWeixinShare, [this](const Notification& notification) {
        onWeixinShareResult(notification.userInfo.value(AppNotifications::kShareResultKey).toInt());
    });
    center->addObserver(this, AppNotifications::kPayResult, [this](const Notification& notification) {
        onPayResult(notification.userInfo.value(AppNotifications::kPayResultKey).toMap());
    });
}

// Until the service's text has come, each appearance asks again.
void ChatMainViewController::requestShareInfo()
{
    if (m_isAssistant || !m_shareInfo.isEmpty())
        return;
    // The reply is stored as m_shareInfo by the network callback in the Map file.
    CnNetworkEngine::sharedInstance()->getShareInfoDelegate(
        { { QStringLiteral("pid"), CnLoginInfo::instance()->uid() } }, this);
}

// The picture is the whole window with the map's own drawing in its place and the sharing banner along the
// map's lower edge.
void ChatMainViewController::gotoShare()
{
    if (!m_mapView)
        return;
    // The map is grabbed on its own because its drawing is not part of the window capture.
    const QRect mapFrame = m_mapView->geometry();
    const Image map(m_mapView->grab().toImage());
    m_shareImage = CnHelperViews::screenShotWithRect(map, mapFrame);
    // The banner is 320 wide and 98 high and starts 8 points above the map's bottom. A map at y 62
    // and 400 high puts it from 454 to 552.
    m_shareImage = CnHelperViews::coverBitmapCoverImgCoverFrame(m_shareImage, Image::named(QStringLiteral("share_pic")),
        QRectF(0, mapFrame.y() + mapFrame.height() - kBannerOverlap, 320, kBannerHeight));
    QStringList buttons;
    for (const char* title : ChatShareRules::kSheetButtons)
        buttons.append(Localization::text(title));
    // Each button title goes through localisation in the order the rules list them.
    m_shareSheet = new ActionSheet(Localization::text("分享"), this, Localization::text("取消"), QString(), buttons);
    m_shareSheet->showInView(this);
}

ActionSheet* ChatMainViewController::shareSheet() const
{
    return m_shareSheet;
}

void ChatMainViewController::actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex)
{
    Q_UNUSED(actionSheet)
    ShareKit* kit = ShareKit::instance();
    // Key and content are set before each choice, so the picture and text are the ones current
    // when the button is pressed.
    kit->setAppKey(AppDelegate::shareKitKey());
    kit->fillShareContent(
        { .text = ChatShareRules::shareText(m_shareInfo), .picture = encoded(m_shareImage.bitmap(), "PNG") });
    switch (buttonIndex) {
    case ChatShareRules::MessengerTimeline:
        // The timeline goes through the messenger client directly rather than through the share
        // kit.
        shareToWeixinFriends();
        Analytics::instance()->event(QStringLiteral("ShareToWeixin(iOS)"));
        break;
    case ChatShareRules::TencentMicroblog:
        Analytics::instance()->event(QStringLiteral("ShareToTWeibo(iOS)"));
        kit->showShareActionForPlatform(QStringLiteral("tencent"));
        break;
    case ChatShareRules::Microblog:
        Analytics::instance()->event(QStringLiteral("ShareToWeibo(iOS)"));
        kit->showShareActionForPlatform(QStringLiteral("sina"));
        break;
    default:
        break;
    }
}

void ChatMainViewController::shareToWeixinFriends()
{
    const QImage& picture = m_shareImage.bitmap();
    // A null or zero-width picture is not sent; the width check also keeps the height division
    // below safe.
    if (picture.isNull() || picture.width() == 0)
        return;
    // The thumbnail is 180 wide with the height kept in proportion by integer division; for
    // example, 320×480 gives 180×270.
    const QImage thumbnail = picture.scaled(kThumbnailWidth, kThumbnailWidth * picture.height() / picture.width(),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    MessengerClient::instance()->sendPictureToTimeline(encoded(thumbnail, "JPEG", kJpegQuality),
        encoded(picture, "JPEG", kJpegQuality), AppDelegate::sharedDelegate());
}

void ChatMainViewController::onWeixinShareResult(int responseCode)
{
    switch (ChatShareRules::messengerOutcome(responseCode)) {
    case ChatShareRules::Outcome::Shared:
        toastInView(ChatShareRules::kSharedText);
        // Only a successful share is logged to the service.
        CnNetworkEngine::sharedInstance()->uploadEventLogDelegate(
            QStringLiteral("share"), QStringLiteral("wechat"), this);
        break;
    case ChatShareRules::Outcome::Failed:
        toastInView(ChatShareRules::kFailedText);
        break;
    case ChatShareRules::Outcome::Cancelled:
        break;
    }
}

// The header keeps the trade it handed to the wallet; a result for any other trade is not this screen's.
void ChatMainViewController::onPayResult(const QVariantMap& payResult)
{
    if (!m_infoHeader || !m_histroyListItem)
        return;
    switch (ChatPaymentRules::outcome(m_infoHeader->pendingTradeNo(), payResult)) {
    case ChatPaymentRules::Outcome::Confirm:
        // On a match the header clears its pending payment, the service is sent the wallet's
        // result with its signature, and the paid toast shows on the window.
        m_infoHeader->paymentConfirmed();
        CnNetworkEngine::sharedInstance()->responsePayOrderInfoDriverIdPayResultDelegate(m_histroyListItem->orderid(),
            m_histroyListItem->driverid(), ChatPaymentRules::confirmationText(payResult), this);
        CnToastView::showToastText(window(), Localization::text(ChatPaymentRules::kPaidText));
        break;
    case ChatPaymentRules::Outcome::ShowStatus:
        CnToastView::showToastText(window(), ChatPaymentRules::statusMessage(payResult));
        break;
    case ChatPaymentRules::Outcome::Ignore:
        break;
    }
}

// Answer sends a request and shows a HUD that the network callbacks hide on reply or on error.
void ChatMainViewController::actionDidClickedAtCellIndex(int row, int actionIndex)
{
    const std::shared_ptr<ChatMessage> message = m_fetchedResultsController->objectAt<ChatMessage>(row);
    if (!message)
        return;
    const SystemActionRules::Action action = SystemActionRules::action(message->msgcontent(), actionIndex);
    switch (action.kind) {
    case SystemActionRules::Action::Kind::Open:
    case SystemActionRules::Action::Kind::NoPhone:
        // Open and NoPhone share one path; the no-phone text is the alert shown when the address
        // cannot be opened.
        openOrAlert(action.url, Localization::text(DialRules::kNoPhoneText));
        break;
    case SystemActionRules::Action::Kind::Answer:
        CnNetworkEngine::sharedInstance()->doSystemMsgActionDelegate(
            SystemActionRules::answerParams(CnLoginInfo::instance()->uid(), action.aid, m_isAssistant,
                m_histroyListItem ? m_histroyListItem->orderid() : QString(),
                m_histroyListItem ? m_histroyListItem->driverid() : QString()),
            this);
        ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在提交，请稍后..."), true);
        break;
    case SystemActionRules::Action::Kind::Nothing:
        break;
    }
}

} // namespace lantu
