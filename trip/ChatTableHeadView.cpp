/*
 * Shows a driver card and a hidden payment bar, and drives the wallet payment started from that
 * bar. setDriverInfo fills the card from the order record and adds the pay button the first time
 * the order's pay type allows it. payAction and backPayBar slide the bar over and off that button.
 * payMoneyButtonPressed checks the amount and the installed wallet, records the amount and
 * channel, and asks the service for a payment order. The engine's callbacks hide the progress
 * display and pass a reply to startAlipay, which keeps the trade number until paymentConfirmed or
 * a failed hand-over clears it.
 */
#include "trip/ChatTableHeadView.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/store/HistroyList.h"
#include "foundation/CnHelper.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/WalletClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressHud.h"
#include "trip/ChatPaymentRules.h"
#include "trip/DriverCardRules.h"

#include <QDateTime>

namespace lantu {

namespace {

// The service's own explanation of a refused payment order comes in the reply's "msg".
constexpr qint64 kServiceMessageCode = 7012;

// Builds an opaque grey from one 0–255 level used for all three channels; for example, 82 gives
// RGB (82, 82, 82).
QColor grey(int value)
{
    return QColor(value, value, value);
}

} // namespace

ChatTableHeadView::ChatTableHeadView(QWidget* parent)
    : QWidget(parent)
{
    buildCard();
    buildPayBar();
}

// Every label is parented to m_commentPannel, so buildCard must create that panel before its first
// call here.
Label* ChatTableHeadView::addLabel(const QRect& frame, const QFont& font, int value, const QString& text)
{
    auto* label = new Label(m_commentPannel);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(grey(value));
    label->setText(text);
    return label;
}

ImageView* ChatTableHeadView::addImage(const QRect& frame, const QString& name)
{
    // Like addLabel, this parents to m_commentPannel and sizes the view only through the given
    // frame.
    auto* view = new ImageView(Image::named(name), m_commentPannel);
    view->setGeometry(frame);
    return view;
}

void ChatTableHeadView::buildCard()
{
    // The panel is 121 tall, but its background is only 61: the lower band at kBarY (60) holds the
    // pay button added later.
    m_commentPannel = new QWidget(this);
    m_commentPannel->setGeometry(0, 0, 320, 121);
    auto* pannel = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                     QStringLiteral("information_taxi_bg.png"), Image::edgeInsets(0, 2, 0, 2)),
        m_commentPannel);
    pannel->setGeometry(0, 0, 320, 61);
    auto* line = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                   QStringLiteral("information_taxi_line_1.png"), Image::edgeInsets(0, 8, 0, 1)),
        m_commentPannel);
    line->setGeometry(100, 27, 207, 10);
    addImage(QRect(118, 24, 6, 14), QStringLiteral("information_taxi_line_2.png"));
    addImage(QRect(196, 24, 6, 14), QStringLiteral("information_taxi_line_2.png"));
    // The dashes and zeros are placeholders that stay until setDriverInfo supplies an order.
    m_driverCarNo = addLabel(QRect(0, 13, 100, 16), Font::boldSystemFontOfSize(16), 1, QStringLiteral("-"));
    m_driverCarNo->setTextAlignment(Qt::AlignCenter);
    m_driverName = addLabel(QRect(0, 35, 100, 12), Font::boldSystemFontOfSize(14), 1, QStringLiteral("-"));
    m_driverName->setTextAlignment(Qt::AlignCenter);
    addLabel(QRect(111, 9, 35, 15), Font::boldSystemFontOfSize(14), 82, Localization::text("接单"));
    m_driverAcpNum = addLabel(QRect(142, 9, 34, 15), Font::systemFontOfSize(14), 82, QStringLiteral("0"));
    addLabel(QRect(111, 40, 35, 15), Font::boldSystemFontOfSize(14), 82, Localization::text("好评"));
    m_driverGoodNum = addLabel(QRect(143, 40, 34, 15), Font::systemFontOfSize(14), 82, QStringLiteral("0"));
    m_timeImageView = addImage(QRect(191, 9, 15, 15), QStringLiteral("icon_clock"));
    m_startTime = addLabel(QRect(212, 9, 70, 15), Font::systemFontOfSize(14), 79, QStringLiteral("-"));
    m_tipImageView = addImage(QRect(191, 40, 17, 15), QStringLiteral("icon_price_gray"));
    m_tipInfo = addLabel(QRect(212, 40, 50, 15), Font::systemFontOfSize(14), 79, QStringLiteral("-"));
    m_pinImageView = addImage(QRect(262, 36, 20, 20), QStringLiteral("ping.png"));
    m_pingInfo = addLabel(QRect(282, 40, 20, 15), Font::systemFontOfSize(14), 79, QStringLiteral("-"));
}

void ChatTableHeadView::buildPayBar()
{
    // The bar starts at kBarRestX (321), just past the 320-wide card, and stays hidden until
    // payAction moves it in.
    m_alipayView = new QWidget(this);
    m_alipayView->setGeometry(kBarRestX, kBarY, 308, 41);
    auto* back = new Button(m_alipayView);
    const Image left = Image::named(QStringLiteral("button_alipay_left"));
    back->setBackgroundImage(left, Button::State::Normal);
    back->setBackgroundImage(Image::named(QStringLiteral("button_alipay_left_press")), Button::State::Highlighted);
    // When the image is missing, the back button falls back to 37×41, which is where the field
    // background begins (x 37).
    back->setGeometry(QRect(QPoint(0, 0), left.isNull() ? QSize(37, 41) : left.size().toSize()));
    connect(back, &Button::clicked, this, [this] { backPayBar(true); });
    auto* fieldBackground = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                              QStringLiteral("button_alipay_right"), Image::edgeInsets(0, 2, 0, 19)),
        m_alipayView);
    fieldBackground->setGeometry(37, 0, 271, 41);
    m_payMoneyField = new CnTextField(QRect(45, 7, 130, 27), QString(), 3.5, 3.5, 5, 5, m_alipayView);
    m_payMoneyField->setPlaceholderText(Localization::text("输入要支付的金额"));
    m_payMoneyField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Return only drops the keyboard; paying needs the pay button.
    connect(m_payMoneyField, &QLineEdit::returnPressed, this, [this] { hidePayKeyBoard(); });
    auto* pay = new Button(m_alipayView);
    pay->setGeometry(180, 7, 110, 27);
    const QMarginsF caps = Image::edgeInsets(0, 27, 0, 20);
    pay->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("button_pay_normal"), caps),
        Button::State::Normal);
    pay->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("button_pay_press"), caps),
        Button::State::Highlighted);
    pay->setTitle(Localization::text("支付宝支付"), Button::State::Normal);
    pay->setTitleColor(Qt::black, Button::State::Normal);
    pay->titleLabel()->setFont(Font::systemFontOfSize(14));
    pay->setTitleEdgeInsets(QMarginsF(20, 0, 0, 0));
    connect(pay, &Button::clicked, this, [this] { payMoneyButtonPressed(); });
    // The bar stays hidden until payAction.
    m_alipayView->hide();
}

void ChatTableHeadView::setDriverInfo(const std::shared_ptr<HistroyList>& item)
{
    // A null item is stored too, so a later pay press stops before any request, while the labels
    // keep their previous text.
    m_histroyItem = item;
    if (!item)
        return;
    m_driverName->setText(item->drivername());
    m_driverCarNo->setText(item->taxino());
    m_driverAcpNum->setText(QString::number(item->acceptNum()));
    m_driverGoodNum->setText(QString::number(item->goodNum()));
    m_timeImageView->setImage(Image::named(QStringLiteral("icon_clock")));
    // stime is taken as seconds since the Unix epoch.
    m_startTime->setText(CnHelper::dateOrderTimeFormat(QDateTime::fromSecsSinceEpoch(qint64(item->stime()))));
    m_pinImageView->setVisible(DriverCardRules::showsCarpool(item->ecp()));
    m_pingInfo->setText(QString());
    AppDelegate* app = AppDelegate::sharedDelegate();
    // Without an app delegate, the tip rules get an empty client config.
    const DriverCardRules::Tip tip = DriverCardRules::tip(item->tips(), app ? app->clientConfig() : QVariantMap());
    m_tipImageView->setVisible(tip.iconShown);
    m_tipInfo->setText(tip.text);
    // The button is created at most once; a later order whose pay type hides it does not remove an
    // existing button.
    if (DriverCardRules::showsPayButton(item->paytype()) && !m_payBtn)
        addPayButton();
}

void ChatTableHeadView::addPayButton()
{
    const Image normal = Image::named(QStringLiteral("button_alipay_normal"));
    m_payBtn = new Button(m_commentPannel);
    m_payBtn->setBackgroundImage(normal, Button::State::Normal);
    m_payBtn->setBackgroundImage(Image::named(QStringLiteral("button_alipay_press")), Button::State::Highlighted);
    // The button sits at (240, 60) with its image's natural size, so it only appears correctly
    // once the image loads.
    m_payBtn->setGeometry(QRect(QPoint(kPayButtonX, kBarY), normal.size().toSize()));
    connect(m_payBtn, &Button::clicked, this, [this] { payAction(); });
    m_payBtn->show();
}

void ChatTableHeadView::payAction()
{
    // raise puts the bar above the pay button. The button is moved off the card to x 321 while the
    // bar opens at x 12, and backPayBar reverses both moves.
    m_alipayView->show();
    m_alipayView->raise();
    if (m_payBtn)
        m_payBtn->move(kBarRestX, kBarY);
    m_alipayView->move(kBarOpenX, kBarY);
}

void ChatTableHeadView::backPayBar(bool animated)
{
    Q_UNUSED(animated)
    m_alipayView->move(kBarRestX, kBarY);
    m_alipayView->hide();
    if (m_payBtn)
        m_payBtn->move(kPayButtonX, kBarY);
    hidePayKeyBoard();
}

void ChatTableHeadView::paymentConfirmed()
{
    // Clearing the field means the amount just paid is not left there to be sent again.
    clearPendingTradeNo();
    m_payMoneyField->clear();
    backPayBar(false);
}

// The amount sent is the amount the wallet's order will carry, whatever the field holds by the reply.
void ChatTableHeadView::payMoneyButtonPressed()
{
    // The steps run in order: amount check, wallet check, order present, record state, progress
    // display, request. Any failed check returns before the progress display is shown.
    hidePayKeyBoard();
    const QString amount = m_payMoneyField->text();
    if (const std::optional<QString> problem = DriverCardRules::amountProblem(amount)) {
        CnToastView::showToastText(parentWidget(), *problem);
        return;
    }
    WalletClient* wallet = WalletClient::instance();
    // The channel comes from which wallet URL schemes can be opened; no channel means no usable
    // wallet, and the install prompt is shown.
    const std::optional<int> channel
        = ChatPaymentRules::channel(wallet->canOpenUrl(QUrl(ChatPaymentRules::kNewerWalletUrl)),
            wallet->canOpenUrl(QUrl(ChatPaymentRules::kOlderWalletUrl)));
    if (!channel) {
        showWalletMissing();
        return;
    }
    if (!m_histroyItem)
        return;
    // These are stored before the request because startAlipay reads them when the reply arrives,
    // not the field, which may have changed by then.
    m_payChannelType = *channel;
    m_sentAmount = amount;
    // Both engine callbacks hide this progress display on the same view from hudView.
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(hudView(), Localization::text("正在获取支付信息"), true);
    CnNetworkEngine::sharedInstance()->getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(
        { .orderId = m_histroyItem->orderid(),
            .driverId = m_histroyItem->driverid(),
            .payMoney = amount,
            .payChannel = m_histroyItem->paytype(),
            .chantype = m_payChannelType },
        this);
    // The event is logged only after a request has gone out.
    Analytics::instance()->event(QStringLiteral("AliPay"));
}

// The progress display goes on the grandparent when there is one, otherwise on the parent, which
// may be null.
QWidget* ChatTableHeadView::hudView() const
{
    QWidget* screen = parentWidget();
    if (screen && screen->parentWidget())
        return screen->parentWidget();
    return screen;
}

void ChatTableHeadView::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(hudView(), true);
    // Only a GetPayOrderInfo reply is acted on, through its "result" map; any other reply just
    // hides the progress display.
    if (commandOf(data) == ServiceCommand::GetPayOrderInfo)
        startAlipay(data.value(QStringLiteral("result")).toMap());
}

void ChatTableHeadView::startAlipay(const QVariantMap& order)
{
    // A reply that cannot be turned into order text shows the failure toast and stores no trade
    // number.
    const std::optional<QString> orderText = ChatPaymentRules::orderText(order, m_sentAmount, m_payChannelType);
    if (!orderText) {
        CnToastView::toastInViewWithText(hudView(), Localization::text(ChatPaymentRules::kOrderFailedText));
        return;
    }
    // The trade number is set before the hand-over so it is already present when the wallet's
    // result comes back. Only TookOver keeps it; the other two outcomes clear it.
    m_pendingTradeNo = order.value(QStringLiteral("tno")).toString();
    switch (WalletClient::instance()->pay(*orderText, ChatPaymentRules::kReturnScheme)) {
    case WalletClient::NotInstalled:
        m_pendingTradeNo.clear();
        showWalletMissing();
        break;
    case WalletClient::SignatureError:
        m_pendingTradeNo.clear();
        CnToastView::showToastText(parentWidget(), Localization::text(ChatPaymentRules::kSignatureErrorText));
        break;
    case WalletClient::TookOver:
        break;
    }
}

void ChatTableHeadView::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    QWidget* view = hudView();
    ProgressHud::hideHUDForViewAnimated(view, true);
    // Checks run in order: network trouble, then a rejected session (which posts the invalid-token
    // notification), then a failed pay-order request. Any other error only hides the progress
    // display.
    if (ServiceError::isNetworkTrouble(error)) {
        CnToastView::toastInViewWithText(view, Localization::text("网络异常，请检查"));
    } else if (ServiceError::isRejectedSession(error)) {
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
    } else if (ServiceError::failedCommand(error) == ServiceCommand::GetPayOrderInfo) {
        // With code 7012, the toast shows the service's own "msg"; any other code shows the
        // generic order-failed text.
        const QString text = error.code == kServiceMessageCode ? error.userInfo.value(QStringLiteral("msg")).toString()
                                                               : Localization::text(ChatPaymentRules::kOrderFailedText);
        CnToastView::toastInViewWithText(view, text);
    }
}

void ChatTableHeadView::showWalletMissing()
{
    auto* alert = new AlertView(Localization::text("提示"), Localization::text(kWalletMissingText), this,
        Localization::text("取消"), { Localization::text("马上安装") });
    // The tag lets alertViewClickedButtonAtIndex tell this alert apart from others sent to the
    // same delegate.
    alert->setTag(kWalletMissingAlertTag);
    alert->show();
}

void ChatTableHeadView::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Only button index 1 on this alert opens the wallet's store page; cancel and other alerts do
    // nothing.
    if (alertView->tag() == kWalletMissingAlertTag && buttonIndex == 1)
        Application::sharedApplication()->openURL(ChatPaymentRules::walletStorePage());
}

void ChatTableHeadView::hidePayKeyBoard()
{
    // The QPointer check covers a field that was already destroyed.
    if (m_payMoneyField)
        m_payMoneyField->clearFocus();
}

} // namespace lantu
