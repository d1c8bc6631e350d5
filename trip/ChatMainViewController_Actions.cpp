/*
 * Handles the chat screen's user actions: the rating drop-down, calls to the driver and to the
 * hotline, and taps on the background. The drop-down is built hidden at alpha 0. finishOrder
 * toggles it, while backgroundTaped and commentButtonPressed close it. Each of them sets alpha and
 * visibility together, so the alpha test in finishOrder matches what is on screen. Calls get their
 * URL from DialRules and go through openOrAlert, which shows an alert when no URL results or it
 * cannot be opened. The hotline call waits for the user's answer, which reaches
 * alertViewClickedButtonAtIndex and is recognised by its tag.
 */
#include "trip/ChatMainViewController.h"

#include "app/store/HistroyList.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/PassThroughTapRecognizer.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/views/AlertView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "trip/AppraiseViewController.h"
#include "trip/ChatControlView.h"
#include "trip/ChatTableHeadView.h"
#include "trip/DialRules.h"

#include <QUrl>

namespace lantu {

namespace {

// Shadow colour of the row titles in their normal state, drawn one pixel below the text.
const QColor kRowShadow = QColor::fromRgbF(0.19140625, 0.328125, 0.0546875, 1.0);

} // namespace

// The rating drop-down under the navigation button: "已上车" and "未上车", each opening the rating.
void ChatMainViewController::initEvaluteView()
{
    // The picture's own size sets the drop-down's size, and the drop-down is placed 5 px in from
    // the right edge of the screen.
    const Image background = Image::named(QStringLiteral("bg_evaluate1.png"));
    const QSize size = background.size().toSize();
    m_comtImgView = new ImageView(background, this);
    // A picture lets presses through to what lies below, and hit-testing skips its children with it: the
    // drop-down takes them, so that its rows get their clicks.
    m_comtImgView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_comtImgView->setGeometry(Screen::kWidth - size.width() - 5, 0, size.width(), size.height());
    const char* const titles[] = { "已上车", "未上车" };
    const char* const icons[] = { "bg_evaluate1_item_yes.png", "bg_evaluate1_item_no.png" };
    // Rows are 37 px high and 40 px apart, so row 0 spans y 13 to 50 and row 1 starts at y 53. The
    // row index is captured by the click handler and passed to commentButtonPressed.
    for (int row = 0; row < 2; ++row) {
        auto* button = new Button(m_comtImgView);
        button->setGeometry(5, 13 + 40 * row, 122, 37);
        // Only the pressed state gets a background, stretched with 5 px fixed caps at left and
        // right, so an idle row shows the drop-down picture beneath it.
        button->setBackgroundImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                       QStringLiteral("bg_evaluate1_item_press.png"), Image::edgeInsets(0, 5, 0, 5)),
            Button::State::Highlighted);
        button->setTitle(Localization::text(titles[row]), Button::State::Normal);
        button->setTitleColor(Qt::white, Button::State::Normal);
        button->setTitleShadowColor(kRowShadow, Button::State::Normal);
        button->titleLabel()->setShadowOffset(QPointF(0, 1));
        button->titleLabel()->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The title starts 38 px in, which leaves room for the icon placed at x 10.
        button->setTitleEdgeInsets(QMarginsF(38, 0, 0, 0));
        auto* icon = new ImageView(Image::named(QString::fromLatin1(icons[row])), button);
        // The icon is centred on y 18, about the middle of the 37 px row. For example, an icon 20
        // px high goes to y 8.
        icon->setGeometry(QRect(QPoint(10, 18 - int(icon->height() / 2)), icon->size()));
        auto* arrow = new ImageView(Image::named(QStringLiteral("arrow.png")), button);
        // The arrow sits at x 105, near the right end of the 122 px row, and is centred the same
        // way as the icon.
        arrow->setGeometry(QRect(QPoint(105, 18 - int(arrow->height() / 2)), arrow->size()));
        connect(button, &Button::clicked, this, [this, row] { commentButtonPressed(row); });
    }
    auto* line = new ImageView(Image::named(QStringLiteral("bg_evaluate1_line.png")), m_comtImgView);
    // The divider at y 50 falls in the gap between the bottom of row 0 (y 50) and the top of row 1
    // (y 53).
    line->move(1, 50);
    // The drop-down starts closed, and finishOrder reads this alpha of 0 to decide that its next
    // press opens it.
    View::setAlpha(m_comtImgView, 0);
    m_comtImgView->hide();
}

QWidget* ChatMainViewController::comtImgView() const
{
    return m_comtImgView;
}

QString ChatMainViewController::passengerCountryCode() const
{
    // Returns an empty string when no personal info is stored; DialRules then receives that empty
    // code.
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    return person ? person->value(QStringLiteral("countrycode")).toString() : QString();
}

// The desktop dials nothing: every call or text ends in the alert saying so.
void ChatMainViewController::openOrAlert(const QString& url, const QString& noPhoneTitle)
{
    // An empty URL skips openURL, and a URL the application fails to open also falls through to
    // the alert. The alert has no delegate and a single button, so nothing handles its answer.
    if (!url.isEmpty() && Application::sharedApplication()->openURL(QUrl(url)))
        return;
    auto* alert = new AlertView(noPhoneTitle, QString(), nullptr, Localization::text("知道了"));
    alert->show();
}

void ChatMainViewController::chatControlPannelMakeCall(ChatControlView* panel)
{
    Q_UNUSED(panel)
    if (!m_histroyListItem)
        return;
    // DialRules decides from the order's stime and the current time in seconds whether the driver
    // may still be called; if not, a toast is shown and no call is made.
    if (!DialRules::mayCallDriver(m_histroyListItem->stime(), Scheduler::instance()->nowSeconds())) {
        toastInView(DialRules::kTooLateText);
        return;
    }
    Analytics::instance()->event(QStringLiteral("Call"));
    // A missing driver code is filled with the home code and stored on the order item, so
    // driverUrl and any later call see it.
    if (m_histroyListItem->driverCountryCode().isEmpty())
        m_histroyListItem->setDriverCountryCode(DialRules::kHomeCountryCode);
    const QString mobile = m_histroyListItem->drivermobile();
    // When driverUrl gives nothing, the empty string makes openOrAlert show the alert titled with
    // the driver's number.
    const std::optional<QString> url
        = DialRules::driverUrl(m_histroyListItem->driverCountryCode(), mobile, passengerCountryCode());
    openOrAlert(url.value_or(QString()), DialRules::noPhoneDriverTitle(mobile));
}

void ChatMainViewController::callCustomService()
{
    // Cancel is button 0 and "呼叫" is button 1. The delegate is this controller, so the answer
    // arrives in alertViewClickedButtonAtIndex.
    auto* alert = new AlertView(QString(), Localization::text("您要拨打岚途打车的客服电话吗？"), this,
        Localization::text("取消"), { Localization::text("呼叫") });
    alert->setTag(kHotlineAlertTag);
    alert->show();
}

void ChatMainViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Other alerts, and the cancel button of this one, are ignored here.
    if (alertView->tag() != kHotlineAlertTag || buttonIndex != 1)
        return;
    const std::optional<QString> url = DialRules::hotlineUrl(ServiceSettings::hotline(), passengerCountryCode());
    openOrAlert(url.value_or(QString()), Localization::text(DialRules::kNoPhoneText));
}

void ChatMainViewController::finishOrder()
{
    // The analytics event is sent only for conversations not opened as a new room, and it is sent
    // even when there is no drop-down.
    if (!m_isNewRoom)
        Analytics::instance()->event(QStringLiteral("ChangeResult"));
    if (!m_comtImgView)
        return;
    // Alpha 0 means closed, so each call flips the drop-down between shown at alpha 1 and hidden
    // at alpha 0.
    const bool show = View::alpha(m_comtImgView) == 0;
    View::setAlpha(m_comtImgView, show ? 1 : 0);
    m_comtImgView->setVisible(show);
}

// Every tap on the screen ends here once the map, the list or the control under it has had it: the amount
// field gives up the keyboard, unless the tap went into the field and has just given it the keyboard, and
// the drop-down closes.
void ChatMainViewController::backgroundTaped()
{
    const QWidget* tapped = m_backgroundTap ? m_backgroundTap->tappedWidget() : nullptr;
    const QWidget* field = m_infoHeader ? m_infoHeader->payMoneyField() : nullptr;
    // A tap counts as going into the field when it hit the field itself or any widget inside it.
    const bool intoField = tapped && field && (tapped == field || field->isAncestorOf(tapped));
    if (m_infoHeader && !intoField)
        m_infoHeader->hidePayKeyBoard();
    if (m_comtImgView) {
        View::setAlpha(m_comtImgView, 0);
        m_comtImgView->hide();
    }
}

// Closes the drop-down, the keyboard and the list before the rating page is pushed over this
// screen.
void ChatMainViewController::commentButtonPressed(int row)
{
    if (m_comtImgView) {
        View::setAlpha(m_comtImgView, 0);
        m_comtImgView->hide();
    }
    if (m_chatControlPannel)
        m_chatControlPannel->hideKeyboard();
    showChatTable(false, false);
    // Row 0 ("已上车") passes 1 to the rating page and row 1 passes 0.
    auto* appraise = new AppraiseViewController(row == 0 ? 1 : 0, m_histroyListItem, m_isNewRoom, this);
    // Without a navigation controller the page is never shown and is deleted at once.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(appraise, true);
    else
        delete appraise;
}

// Puts the header's pay bar back, hides the keyboard and lowers the list without animation.
void ChatMainViewController::hideChatTableCallBack()
{
    if (m_infoHeader)
        m_infoHeader->backPayBar(false);
    if (m_chatControlPannel)
        m_chatControlPannel->hideKeyboard();
    showChatTable(false, false);
}

} // namespace lantu
