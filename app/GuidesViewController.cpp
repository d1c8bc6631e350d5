/*
 * Builds the first-run guide's paging strip of pictures, with the start button and a waiting
 * indicator on the last page. startUse() marks the guide seen and schedules the switch to the home
 * screen through the Scheduler; m_pendingSwitch holds that handle so the destructor and
 * viewWillDisappear() can cancel it.
 */
#include "app/GuidesViewController.h"

#include "app/AppDelegate.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/DeviceScreenHeight.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"

namespace lantu {

GuidesViewController::GuidesViewController(QWidget* parent)
    : ViewController(parent)
{
}

GuidesViewController::~GuidesViewController()
{
    // The scheduled call captures this, so it must not outlive the controller.
    Scheduler::instance()->cancel(m_pendingSwitch);
}

ScrollView* GuidesViewController::guideScroll() const
{
    return m_guideScroll;
}

Button* GuidesViewController::enterBtn() const
{
    return m_enterBtn;
}

ActivityIndicatorView* GuidesViewController::aivWaiting() const
{
    return m_aivWaiting;
}

QString GuidesViewController::pageImageName(int page, int viewHeight)
{
    // Example: page 2 in a view 568 points high gives "guides2-568h"; the same page in a 480-point
    // view gives "guides2".
    return viewHeight > Screen::kShortHeight ? QStringLiteral("guides%1-568h").arg(page)
                                             : QStringLiteral("guides%1").arg(page);
}

int GuidesViewController::enterButtonY(int deviceType)
{
    return deviceType == DeviceScreenHeight::kShortScreen ? 330 : 373;
}

// The strip reaches 20 points above the view, over the status bar's place.
void GuidesViewController::viewDidLoad()
{
    const int width = this->width();
    const int height = this->height();
    m_guideScroll = new ScrollView(this);
    // The extra height matches the upward shift, so the strip's bottom edge stays at the view's
    // bottom.
    m_guideScroll->setGeometry(0, -Screen::kStatusBarHeight, width, height + Screen::kStatusBarHeight);
    m_guideScroll->setPagingEnabled(true);
    for (int i = 0; i < kPageCount; ++i) {
        // Page i+1 sits at x = width × i; with a width of 320 the pages start at 0, 320, 640 and
        // 960.
        auto* page = new ImageView(Image::named(pageImageName(i + 1, height)), m_guideScroll->contentView());
        page->setGeometry(width * i, 0, m_guideScroll->width(), m_guideScroll->height());
    }
    addLastPageControls(width, height);
    m_guideScroll->setContentSize({ width * kPageCount, m_guideScroll->height() });
    m_guideScroll->show();
}

void GuidesViewController::addLastPageControls(int width, int height)
{
    // The x where the last page starts: with a width of 320 it is 960, so the button's left edge
    // is at 1061.
    const int lastPage = width * (kPageCount - 1);
    m_enterBtn = new Button(m_guideScroll->contentView());
    m_enterBtn->setGeometry(
        lastPage + kButtonX, enterButtonY(DeviceScreenHeight::getDeviceTypeByHeight()), kButtonWidth, kButtonHeight);
    m_enterBtn->setBackgroundImage(Image::named(QStringLiteral("guides4_btn_normal.png")), Button::State::Normal);
    m_enterBtn->setBackgroundImage(Image::named(QStringLiteral("guides4_btn_press.png")), Button::State::Highlighted);
    connect(m_enterBtn, &Button::clicked, this, &GuidesViewController::startUse);
    m_aivWaiting = new ActivityIndicatorView(ActivityIndicatorView::Style::White, m_guideScroll->contentView());
    // With a width of 320 and a height of 480, the indicator sits at x 1110, y 240 in the strip.
    m_aivWaiting->move(lastPage + width / 2 - 10, height / 2);
}

void GuidesViewController::startUse()
{
    m_aivWaiting->startAnimating();
    // The guide is marked seen before the delay, so it stays marked even when the switch is later
    // cancelled.
    CnHelper::closeGuides();
    // A second tap replaces the pending switch, so only one switch is ever scheduled.
    Scheduler::instance()->cancel(m_pendingSwitch);
    m_pendingSwitch = Scheduler::instance()->singleShot(kSwitchDelayMs, this, [this] { gotoHomeViewController(); });
}

void GuidesViewController::gotoHomeViewController()
{
    // Without an application object the tap only leaves the indicator spinning.
    if (AppDelegate* app = AppDelegate::sharedDelegate())
        app->gotoRootView();
}

void GuidesViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    Scheduler::instance()->cancel(m_pendingSwitch);
}

} // namespace lantu
