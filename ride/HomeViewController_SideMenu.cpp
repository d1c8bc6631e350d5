/*
 * Runs the two side menus beside the home content. initTouchView uses the home content view as the
 * sliding root, creates the shadow and both menu controllers once, and parks them hidden under the
 * shadow. The show methods slide the root sideways through slideRootTo. m_menu holds the shared
 * state: the root's x offset and which menu is open. The drag in m_menuDrag reads and updates it.
 * While a menu is open, pan and tap recognisers on the root let the passenger drag it or tap it
 * shut, the home controls stay switched off, and closing gives both back.
 */
#include "ride/HomeViewController.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/PanButtonView.h"
#include "foundation/ui/PanGestureRecognizer.h"
#include "foundation/ui/TapGestureRecognizer.h"
#include "platform/views/Button.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "ride/ContentShadowView.h"
#include "ride/HomeLeftViewController.h"
#include "ride/HomeRightViewController.h"
#include "ride/QuickCallTaxiView.h"

#include <QtMath>

namespace lantu {

namespace {

constexpr double kMenuWidth = SideMenuDrag::kMenuWidth;
// A passenger of this type wears the VIP picture on the right menu's button.
constexpr int kVipPassengerType = 4;

} // namespace

void HomeViewController::initTouchView()
{
    const QRect screen = Screen::bounds();
    // Only the first call builds the container; later calls just re-attach any menu that has lost
    // its parent.
    if (!m_viewRoot) {
        m_viewRoot = m_viewHomeContent;
        m_shadow = new ContentShadowView(m_viewRoot, this);
        m_shadow->stackUnder(m_viewRoot);
        m_shadow->show();
        m_vcLeft = new HomeLeftViewController(this);
        m_vcRight = new HomeRightViewController(this, m_city);
    }
    if (m_vcLeft && !m_vcLeft->parentWidget()) {
        m_vcLeft->setParent(this);
        m_vcLeft->loadViewIfNeeded();
        // The left menu sits at the left edge, one menu width wide, and the right one takes the
        // last menu width of the screen. Both stay hidden until a show call or a drag reveals
        // them.
        m_vcLeft->setGeometry(0, 0, qRound(kMenuWidth), screen.height());
        m_vcLeft->stackUnder(m_shadow);
        m_vcLeft->hide();
    }
    if (m_vcRight && !m_vcRight->parentWidget()) {
        m_vcRight->setParent(this);
        m_vcRight->loadViewIfNeeded();
        const int x = qRound(screen.width() - kMenuWidth);
        m_vcRight->setGeometry(x, 0, screen.width() - x, screen.height());
        m_vcRight->stackUnder(m_shadow);
        m_vcRight->hide();
    }
    // A menu can open only while its controller exists; after a teardown both flags stay false
    // until this runs again.
    m_canShowRight = !m_vcRight.isNull();
    m_canShowLeft = !m_vcLeft.isNull();
}

void HomeViewController::showLeftController(bool)
{
    if (!m_canShowLeft)
        return;
    // A second request for the open menu closes it instead.
    if (m_menu.showingLeftView) {
        tapTouch();
        return;
    }
    setShadowSide(true);
    stopLocation();
    if (!m_vcRight->isHidden()) {
        m_vcRight->hide();
        m_menu.showingRightView = false;
    }
    m_menu.showingLeftView = true;
    m_vcLeft->show();
    // The root takes no touches while it slides, and its end gives them back together with the
    // menu's own.
    m_viewRoot->setEnabled(false);
    slideRootTo(kMenuWidth, [this] {
        m_viewRoot->setEnabled(true);
        m_vcLeft->setEnabled(true);
    });
    // Unlike the right menu, the left one leaves the relocate button as it was.
    setHomeControlsEnabled(false, false);
    bindTouchEvent();
}

void HomeViewController::showRightController(bool)
{
    if (!m_canShowRight)
        return;
    if (m_menu.showingRightView) {
        tapTouch();
        return;
    }
    setShadowSide(false);
    stopLocation();
    m_vcRight->downloadUserProfile(false);
    if (!m_vcLeft->isHidden()) {
        m_vcLeft->hide();
        m_menu.showingLeftView = false;
    }
    m_menu.showingRightView = true;
    m_vcRight->show();
    m_viewRoot->setEnabled(false);
    // The right menu is uncovered by moving the content left, so its target is negative.
    slideRootTo(rightOpenX(), [this] {
        m_viewRoot->setEnabled(true);
        m_vcRight->setEnabled(true);
    });
    setHomeControlsEnabled(false, true);
    bindTouchEvent();
}

void HomeViewController::showRootController(bool)
{
    startLocation();
    m_viewRoot->setEnabled(false);
    // The menus are hidden and the flags cleared only when the slide ends, so both stay visible
    // behind the moving content. The controls, though, are switched back on at once.
    slideRootTo(0, [this] {
        m_vcLeft->hide();
        m_vcRight->hide();
        m_menu.showingLeftView = false;
        m_menu.showingRightView = false;
        m_viewRoot->setEnabled(true);
        m_vcRight->reloadUserProfileAndTableView();
    });
    setHomeControlsEnabled(true, true);
    removeTouchEventAndView(false);
    m_vcRight->reloadInfoByCityConfig(m_city);
}

// Back on screen, the container takes up where the content stands: a menu left open stays open.
void HomeViewController::restorTouchView()
{
    // A nonzero offset tells which menu was open: content moved left (x < 0) uncovers the right
    // menu, and content moved right uncovers the left one.
    if (m_viewRoot && m_viewRoot->x() != 0 && m_isLoggedIn) {
        if (m_viewRoot->x() < 0) {
            m_menu.showingRightView = true;
            m_vcRight->reloadMessage();
        } else {
            m_menu.showingLeftView = true;
        }
        bindTouchEvent();
        return;
    }
    startLocation();
    m_menu.showingLeftView = false;
    m_menu.showingRightView = false;
    // Switches the main controls back on, but not the relocate button or the ticker bar.
    setHomeControlsEnabled(true, false, false);
}

void HomeViewController::bindTouchEvent()
{
    if (!m_viewRoot)
        return;
    if (!m_panGesture) {
        // Each recogniser is created only once; removeTouchEventAndView drops both, and the next
        // bind makes them again.
        m_panGesture = std::make_unique<PanGestureRecognizer>(
            m_viewRoot, [this](PanGestureRecognizer* recognizer) { panTouch(recognizer); });
    }
    if (!m_tapGesture)
        m_tapGesture
            = std::make_unique<TapGestureRecognizer>(m_viewRoot, [this](TapGestureRecognizer*) { tapTouch(); });
}

void HomeViewController::removeTouchEventAndView(bool dismantle)
{
    // Without dismantle only the gestures go, which is what closing a menu needs.
    m_panGesture.reset();
    m_tapGesture.reset();
    if (!dismantle)
        return;
    restorTouchView();
    // A slide stopped half-way (a sign-out) never ran its end, and an open menu had switched controls off
    // that nothing else gives back: without a container the whole content takes touches.
    if (m_viewRoot)
        m_viewRoot->setEnabled(true);
    setHomeControlsEnabled(true, true);
    // The content view itself stays where it is.
    delete m_vcLeft.data();
    // The menu controllers and the shadow are deleted here; a later initTouchView finds m_viewRoot
    // null and builds them again.
    delete m_vcRight.data();
    delete m_shadow.data();
    m_viewRoot = nullptr;
    m_canShowLeft = false;
    m_canShowRight = false;
}

void HomeViewController::tapTouch()
{
    showRootController(true);
}

void HomeViewController::panTouch(PanGestureRecognizer* recognizer)
{
    // The quick-call buttons take no taps during a drag. They come back through the closing slide,
    // or through setHomeControlsEnabled when the content returns.
    if (m_qcView)
        m_qcView->setEnabled(false);
    // The drag logic is told which menus are really on screen before it decides anything.
    m_menu.leftVisible = m_vcLeft && !m_vcLeft->isHidden();
    m_menu.rightVisible = m_vcRight && !m_vcRight->isHidden();
    const QPointF velocity = recognizer->velocityInView();
    switch (recognizer->state()) {
    case PanGestureRecognizer::State::Began:
        startPan();
        if (m_menuDrag.began(m_menu, velocity))
            recognizer->setTranslation(QPointF());
        return;
    case PanGestureRecognizer::State::Changed:
        if (m_menuDrag.changed(m_menu, recognizer->translationInView().x(), velocity)) {
            applyMenuState();
            recognizer->setTranslation(QPointF());
        }
        return;
    case PanGestureRecognizer::State::Ended:
    case PanGestureRecognizer::State::Cancelled:
        // The release may close the menu, which ends the recogniser.
        releasePan();
        return;
    case PanGestureRecognizer::State::Possible:
        return;
    }
}

void HomeViewController::releasePan()
{
    // stopPan runs right after the chosen slide starts, not when it ends, so annotations and menu
    // touches return during the slide.
    switch (m_menuDrag.ended(m_menu)) {
    case SideMenuDrag::Release::SlideBackRightOpen:
        slideRootTo(rightOpenX());
        break;
    case SideMenuDrag::Release::SlideBackLeftOpen:
        slideRootTo(kMenuWidth);
        break;
    case SideMenuDrag::Release::ShowLeft:
        showLeftController(true);
        break;
    case SideMenuDrag::Release::ShowRight:
        showRightController(true);
        break;
    case SideMenuDrag::Release::ShowRoot:
        showRootController(true);
        break;
    case SideMenuDrag::Release::SlideClosed:
        slideRootTo(0, [this] {
            if (m_qcView)
                m_qcView->setEnabled(true);
        });
        break;
    }
    stopPan();
}

// The drag's state on the views: the content's place and the menu under it.
void HomeViewController::applyMenuState()
{
    // Takes the x offset the drag left in m_menu.
    placeRoot(m_menu.x);
    const std::pair<QWidget*, bool> menus[]
        = { { m_vcLeft.data(), m_menu.leftVisible }, { m_vcRight.data(), m_menu.rightVisible } };
    for (const auto& [menu, visible] : menus) {
        if (visible && menu->isHidden()) {
            // A menu shown by a drag is first given the root's height and width at the left edge,
            // so it fills the area the content uncovers.
            placeMenuUnderRoot(menu);
            menu->show();
        } else if (!visible && !menu->isHidden()) {
            menu->hide();
        }
    }
}

void HomeViewController::placeMenuUnderRoot(QWidget* menu)
{
    const QRect root = m_viewRoot->geometry();
    menu->setGeometry(0, root.y(), root.width(), root.height());
}

void HomeViewController::startPan()
{
    hideDriverAnotations();
    // The menus take no touches while the content is being dragged over them.
    setMenuTouches(false);
}

void HomeViewController::stopPan()
{
    showDriverAnotations();
    sendMapCenterToFront();
    setMenuTouches(true);
}

void HomeViewController::setMenuTouches(bool enabled)
{
    for (QWidget* menu : { static_cast<QWidget*>(m_vcLeft.data()), static_cast<QWidget*>(m_vcRight.data()) }) {
        if (menu)
            menu->setEnabled(enabled);
    }
}

double HomeViewController::rightOpenX() const
{
    // For a root as wide as the screen this reduces to -kMenuWidth. A wider root moves further, so
    // its right edge still ends a menu width short of the screen's right edge.
    return -(m_viewRoot->width() - (Screen::bounds().width() - kMenuWidth));
}

void HomeViewController::slideRootTo(double x, std::function<void()> done)
{
    // The slide starts from the stored offset rather than the widget's rounded x, so a slide
    // started mid-drag continues smoothly.
    const double start = m_menu.x;
    // Replacing m_rootSlide takes the place of any slide still running. Each frame interpolates
    // linearly between start and x along an InOutQuad curve; done runs once the slide has
    // finished.
    m_rootSlide = Animation::run(
        this, kMenuSlideMs, QEasingCurve::InOutQuad,
        [this, start, x](qreal progress) { placeRoot(start + (x - start) * progress); }, std::move(done));
}

void HomeViewController::placeRoot(double x)
{
    // The unrounded offset is kept for the next slide or drag, and only the widget's position is
    // rounded.
    m_menu.x = x;
    if (m_viewRoot)
        m_viewRoot->move(qRound(x), m_viewRoot->y());
}

void HomeViewController::setShadowSide(bool leftMenu)
{
    if (m_shadow)
        m_shadow->setFallsLeft(leftMenu);
}

void HomeViewController::setHomeControlsEnabled(bool enabled, bool relocateToo, bool tickerToo)
{
    // Null controls are skipped, so this works before every control has been built.
    QWidget* const controls[] = { m_wordBtn.data(), m_voiceBtn.data(), m_ctfFrom.data(), m_nextButton.data(),
        m_talkBtn.data(), m_mapView.data(), m_qcView.data(), m_headContainer.data() };
    for (QWidget* control : controls) {
        if (control)
            control->setEnabled(enabled);
    }
    if (relocateToo && m_btnRelocate)
        m_btnRelocate->setEnabled(enabled);
    if (tickerToo && m_btnHolder)
        m_btnHolder->setEnabled(enabled);
}

void HomeViewController::hasLeftMenuUpdate(bool hasUpdate)
{
    // The tip picture is shown only when there is an update, and an empty string shows none.
    setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction({
        .normal = QStringLiteral("ico_setting.png"),
        .down = QStringLiteral("ico_setting_press.png"),
        .tip = hasUpdate ? QStringLiteral("history.png") : QString(),
        .superview = m_viewHomeContent,
        .action = [this] { showLeftMenu(); },
    });
}

void HomeViewController::hasRightMenuUpdate(bool hasUpdate)
{
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    // Without personal info the ordinary pictures are used.
    const bool vip = person && person->value(QStringLiteral("ptype")).toInt() == kVipPassengerType;
    setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction({
        .normal = vip ? QStringLiteral("ico_vip_normal.png") : QStringLiteral("ico_me.png"),
        .down = vip ? QStringLiteral("ico_vip_press.png") : QStringLiteral("ico_me_press.png"),
        .tip = hasUpdate ? QStringLiteral("history.png") : QString(),
        .superview = m_viewHomeContent,
        .action = [this] { showRightMenu(); },
    });
}

// Not while the voice overlay holds the navigation bar's touches.
void HomeViewController::showLeftMenu()
{
    const NavigationController* navigation = navigationController();
    if (navigation && !navigation->navigationBar()->isEnabled())
        return;
    // The pick-up field loses focus before the content slides away under the menu.
    m_ctfFrom->clearFocus();
    showLeftController(true);
}

void HomeViewController::showRightMenu()
{
    const NavigationController* navigation = navigationController();
    if (navigation && !navigation->navigationBar()->isEnabled())
        return;
    m_ctfFrom->clearFocus();
    showRightController(true);
}

} // namespace lantu
