/*
 * Base screen that sets up the themed navigation bar and background, and moves between screens
 * with a slide animation. It also draws a shadowed bar title and swaps in a busy title with a
 * spinner. The custom push marks the new screen kSkipTypeCustom, so its backTo later pops with the
 * matching reverse animation. The busy title takes the place of the plain title until
 * stopTitleBusy puts the plain one back.
 */
#include "foundation/ui/BaseViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/NavigationBarThemeStyle.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Layer.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"

#include <QtMath>

namespace lantu {

namespace {

constexpr int kTitleLabelX = 50;
constexpr int kBusyLabelWidth = 200;
constexpr int kBusyIndicatorY = 12;

// Both custom directions use the same duration and easing and differ only in type and side.
Transition customTransition(Transition::Type type, Transition::Subtype subtype)
{
    Transition transition;
    transition.type = type;
    transition.subtype = subtype;
    transition.durationMs = BaseViewController::kCustomTransitionMs;
    transition.timing = QEasingCurve::InQuad;
    return transition;
}

} // namespace

const QColor& BaseViewController::barTitleShadowColor()
{
    // Built once on first use and then shared by every title label.
    static const QColor colour(36, 75, 14);
    return colour;
}

BaseViewController::BaseViewController(QWidget* parent)
    : ViewController(parent)
{
    // Installed from every constructor, so the theme is in place before the first screen draws its
    // bar.
    NavigationBarThemeStyle::install();
}

// Transitions of the custom push and pop run on the navigation controller's view, which outlives the
// screen, so a screen that goes away leaves them to finish.
BaseViewController::~BaseViewController()
{
    delete m_busyTitleLabel.data();
    delete m_titleLabel.data();
    delete m_imgvBg.data();
    delete m_btnLeft.data();
    delete m_btnRight.data();
    delete m_viewHead.data();
    // Detaches the screen from the network engine so that no reply is handed to a destroyed
    // screen.
    CnNetworkEngine::sharedInstance()->clearDelegate(this);
}

void BaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    initBaseViews();
}

void BaseViewController::initBaseViews()
{
    if (NavigationController* navigation = navigationController()) {
        // The stretchable insets let one small picture fill any bar width.
        navigation->navigationBar()->setBackgroundImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
            NavigationBarThemeStyle::barPictureName(), Image::edgeInsets(2, 5, 2, 5)));
    }
    QPalette colours = palette();
    // The "background" image is tiled over the whole screen as a pattern brush.
    colours.setBrush(QPalette::Window, Image::named(QStringLiteral("background")).patternBrush());
    setPalette(colours);
    setAutoFillBackground(true);
    // Records the application frame when the views are built.
    m_framerect = Screen::applicationFrame();
}

void BaseViewController::backTo()
{
    // Back is ignored while a progress HUD is up, so the screen cannot be left in the middle of an
    // operation.
    if (ProgressHudAdditions::HUDisShowing(this))
        return;
    // Any other skip type makes backTo do nothing.
    if (m_skipType == kSkipTypePop) {
        if (NavigationController* navigation = navigationController())
            navigation->popViewControllerAnimated(true);
    } else if (m_skipType == kSkipTypeCustom) {
        popViewControllerAnimatedCustom();
    }
}

void BaseViewController::pushViewControllerCustom(BaseViewController* controller)
{
    if (!controller)
        return;
    NavigationController* navigation = navigationController();
    if (!navigation) {
        // A screen with nowhere to go is deleted later, since nothing else takes it.
        controller->deleteLater();
        return;
    }
    // Marks the new screen so its own back action uses the matching custom pop.
    controller->setSkipType(kSkipTypeCustom);
    // The layer transition runs in place of the controller's animation, which is why the push
    // below passes false.
    Layer::of(navigation)
        ->addAnimation(
            customTransition(Transition::Type::MoveIn, Transition::Subtype::FromRight), QStringLiteral("PUSH_HISTORY"));
    navigation->pushViewControllerAnimated(controller, false);
    // The bar is always shown after a custom push, whatever the new screen prefers.
    navigation->setNavigationBarHiddenAnimated(false, false);
}

void BaseViewController::popViewControllerAnimatedCustom()
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    Layer::of(navigation)
        ->addAnimation(
            customTransition(Transition::Type::Reveal, Transition::Subtype::FromLeft), QStringLiteral("POP_HISTORY"));
    const QList<ViewController*> stack = navigation->viewControllers();
    // The bar is set for the screen below before the pop, so it is already right when that screen
    // appears. With one screen left, null hides the bar.
    setNavigationBarFor(navigation, stack.size() > 1 ? stack.at(stack.size() - 2) : nullptr);
    navigation->popViewControllerAnimated(false);
}

void BaseViewController::setNavigationBarFor(NavigationController* navigation, const ViewController* screen)
{
    if (!navigation)
        return;
    const auto* base = dynamic_cast<const BaseViewController*>(screen);
    // A screen that is not a BaseViewController always gets a hidden bar.
    navigation->setNavigationBarHiddenAnimated(!base || !base->showsNavigationBar(), false);
}

Label* BaseViewController::makeBarTitleLabel()
{
    auto* label = new Label;
    label->setFont(Font::boldSystemFontOfSize(20));
    label->setTextColor(Qt::white);
    label->setTextAlignment(Qt::AlignCenter);
    label->setShadowColor(barTitleShadowColor());
    label->setShadowOffset({ 0, -1 });
    return label;
}

void BaseViewController::setTitleText(const QString& text)
{
    navigationItem()->setTitle(text);
    // The navigation item's title is still set, but an empty text leaves the custom label
    // unchanged.
    if (CnHelper::isEmpty(text))
        return;
    // The label is sized to the text's bold 20-point width, rounded up to whole pixels.
    const qreal width = CnHelperViews::getAutoSizeFont(text, Font::boldSystemFontOfSize(20)).width();
    if (!m_titleLabel) {
        m_titleLabel = makeBarTitleLabel();
        m_titleLabel->setParent(this);
        m_titleLabel->hide();
    }
    m_titleLabel->setGeometry(kTitleLabelX, 0, qCeil(width), NavigationBar::kContentHeight);
    m_titleLabel->setText(text);
    // While a busy title is shown it keeps the title view, and the new text waits in the hidden
    // label.
    if (!m_busyTitleLabel)
        navigationItem()->setTitleView(m_titleLabel);
}

void BaseViewController::startTitleBusy(const QString& text)
{
    // The busy label and its spinner are created once and then reused for later texts.
    if (!m_busyTitleLabel) {
        m_busyTitleLabel = makeBarTitleLabel();
        m_busyTitleLabel->setParent(this);
        m_busyTitleLabel->setGeometry(kTitleLabelX, 0, kBusyLabelWidth, NavigationBar::kContentHeight);
        auto* indicator = new ActivityIndicatorView(ActivityIndicatorView::Style::White, m_busyTitleLabel);
        View::setTag(indicator, kBusyIndicatorTag);
        navigationItem()->setTitleView(m_busyTitleLabel);
    }
    m_busyTitleLabel->setText(text);
    auto* indicator = static_cast<ActivityIndicatorView*>(View::viewWithTag(m_busyTitleLabel, kBusyIndicatorTag));
    const qreal textWidth = CnHelperViews::getAutoSizeFont(text, Font::systemFontOfSize(20)).width();
    // The spinner sits to the left of the centred text. For example, a 60-pixel-wide text puts it
    // at x = 100 - 30 - 30 = 40.
    indicator->move(int(kBusyLabelWidth / 2 - 30 - textWidth / 2), kBusyIndicatorY);
    indicator->startAnimating();
}

void BaseViewController::stopTitleBusy()
{
    // The QPointer turns null, so the next startTitleBusy builds a new busy label.
    delete m_busyTitleLabel.data();
    // Restores the plain title label; if setTitleText has never made one, the pointer is null.
    navigationItem()->setTitleView(m_titleLabel);
}

} // namespace lantu
