/*
 * Builds and animates the share panel. The constructor lays a transparent black shade button over
 * the frame and places the panel just below it, and buildPanel then adds the background, four
 * targets and the cancel button. pushTellFriendsView parents the view to the key window and starts
 * open, which slides the panel up and raises the shade over 300 ms. A target press goes through
 * share, which calls the delegate and then actionCancelView. Closing slides the panel down, fades
 * the shade, and finally removes and deletes the view, while m_state blocks further presses once
 * closing has begun.
 */
#include "promo/TellFriendsView.h"

#include "foundation/ui/CnHelperViews.h"
#include "platform/Localization.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "promo/ShareItemBtn.h"

namespace lantu {

TellFriendsView::TellFriendsView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_shadowBtn = new Button(this);
    m_shadowBtn->setGeometry(0, 0, frame.width(), frame.height());
    m_shadowBtn->setAutoFillBackground(true);
    QPalette shade = m_shadowBtn->palette();
    shade.setColor(QPalette::Window, Qt::black);
    m_shadowBtn->setPalette(shade);
    // The shade starts invisible and is faded in by open together with the slide.
    View::setAlpha(m_shadowBtn, 0);
    m_sharePannel = new QWidget(this);
    // The panel starts at the frame's bottom edge, outside the view, so it can slide up.
    m_sharePannel->setGeometry(0, frame.height(), frame.width(), kPanelHeight);
    buildPanel();
}

void TellFriendsView::buildPanel()
{
    m_sharePannelBg = new ImageView(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("share_bg2"), Image::edgeInsets(0, 2, 0, 2)),
        m_sharePannel);
    m_sharePannelBg->setGeometry(0, 0, width(), kPanelHeight);
    // Targets sit 75 points apart (x 20, 95, 170, 245), and each is 55 wide, leaving 20 points
    // between them.
    m_share2WxTimeline = addTarget(
        20, "朋友圈", QStringLiteral("share_icon_weixin_timeline"), &TellFriendsView::actionShare2WxTimeLine);
    m_share2Sina = addTarget(95, "新浪微博", QStringLiteral("share_icon_xinna"), &TellFriendsView::actionShare2Sina);
    m_share2WxSession
        = addTarget(170, "微信好友", QStringLiteral("share_icon_weixin"), &TellFriendsView::actionShare2WxSession);
    m_shareContact = addTarget(245, "通讯录", QStringLiteral("share_icon_pjone"), &TellFriendsView::actionShareContact);

    m_cancelBtn = new Button(m_sharePannel);
    m_cancelBtn->setGeometry(30, 150, 260, 40);
    const QMarginsF caps = Image::edgeInsets(0, 6, 0, 6);
    m_cancelBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("share_btn_cancel_normal"), caps),
        Button::State::Normal);
    m_cancelBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("share_btn_cancel_press"), caps),
        Button::State::Highlighted);
    m_cancelBtn->titleLabel()->setFont(Font::systemFontOfSize(18));
    m_cancelBtn->titleLabel()->setShadowOffset(QPointF(0, 1));
    m_cancelBtn->setTitleColor(Qt::black, Button::State::Normal);
    m_cancelBtn->setTitleShadowColor(QColor::fromRgbF(0.99609375, 0.99609375, 0.99609375, 0.8), Button::State::Normal);
    m_cancelBtn->setTitle(Localization::text("取 消"), Button::State::Normal);
    connect(m_cancelBtn, &Button::clicked, this, &TellFriendsView::actionCancelView);
}

ShareItemBtn* TellFriendsView::addTarget(
    int x, const char* title, const QString& image, void (TellFriendsView::*action)())
{
    auto* button = new ShareItemBtn(m_sharePannel);
    button->setGeometry(x, 30, 55, 100);
    button->setItemImage(Image::named(image + QStringLiteral("_normal")), Button::State::Normal);
    button->setItemImage(Image::named(image + QStringLiteral("_press")), Button::State::Highlighted);
    button->setItemTitle(Localization::text(title));
    // Each target's clicked signal goes to the member action passed in, so each target reaches its
    // own delegate operation.
    connect(button, &Button::clicked, this, action);
    return button;
}

TellFriendsView* TellFriendsView::pushTellFriendsView(const QRect& frame)
{
    auto* view = new TellFriendsView(frame, Window::keyWindow());
    view->show();
    view->raise();
    // The view is shown and raised before the slide starts, so the panel opens on top of the
    // window's other children.
    view->open();
    return view;
}

void TellFriendsView::open()
{
    m_state = State::Opening;
    const int from = m_sharePannel->y();
    // The target leaves exactly kPanelHeight showing; for example, in a 480-high view the panel
    // ends at y 273.
    const int to = height() - kPanelHeight;
    m_animation = Animation::run(
        this, kAnimationMs, QEasingCurve::InOutQuad,
        [this, from, to](qreal progress) {
            m_sharePannel->move(0, qRound(from + (to - from) * progress));
            // The shade follows the eased progress, so halfway through it stands at 0.3.
            View::setAlpha(m_shadowBtn, kShadeAlpha * progress);
        },
        [this] { m_state = State::Open; });
}

void TellFriendsView::share(void (TellFriendsViewDelegate::*operation)())
{
    if (m_state == State::Closing)
        return;
    // The delegate may delete the view during its operation, so the guarded pointer confirms the
    // view still exists before it closes itself.
    const QPointer<TellFriendsView> self(this);
    if (TellFriendsViewDelegate* delegate = m_delegate.get())
        (delegate->*operation)();
    // If the delegate has already started closing, actionCancelView returns at once.
    if (self)
        actionCancelView();
}

void TellFriendsView::actionShare2WxTimeLine()
{
    share(&TellFriendsViewDelegate::tellFriendsShareToWXTimeLine);
}

void TellFriendsView::actionShare2Sina()
{
    share(&TellFriendsViewDelegate::tellFriendsShareToSina);
}

void TellFriendsView::actionShare2WxSession()
{
    share(&TellFriendsViewDelegate::tellFriendsShareToWXSession);
}

void TellFriendsView::actionShareContact()
{
    share(&TellFriendsViewDelegate::tellFriendsShareContact);
}

// Closes from wherever the panel is, to the main screen's height whatever frame it was opened with.
void TellFriendsView::actionCancelView()
{
    if (m_state == State::Closing)
        return;
    m_state = State::Closing;
    const int from = m_sharePannel->y();
    const int to = Screen::bounds().height();
    // The shade fades from its current alpha, so a cancel during opening does not jump.
    const qreal shadeFrom = View::alpha(m_shadowBtn);
    m_animation = Animation::run(
        this, kAnimationMs, QEasingCurve::InOutQuad,
        [this, from, to, shadeFrom](qreal progress) {
            m_sharePannel->move(0, qRound(from + (to - from) * progress));
            View::setAlpha(m_shadowBtn, shadeFrom * (1 - progress));
        },
        [this] {
            // Removal and deletion wait for the end, so the panel stays visible while it slides
            // out.
            View::removeFromSuperview(this);
            deleteLater();
        });
}

} // namespace lantu
