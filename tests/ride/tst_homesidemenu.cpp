#include "foundation/CnHelper.h"
#include "foundation/ui/PanButtonView.h"
#include "platform/views/Button.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "tests/ride/HomeFixture.h"
#include "tests/support/WindowClick.h"

#include <QTest>

using namespace lantu;
using namespace lantu::hometest;

namespace {

constexpr int kLeftOpen = 198;
constexpr int kRightOpen = -198;

// One finger (the left mouse button) on the home content, followed on the screen while the content moves
// under it.
class Finger final
{
public:
    Finger(QWidget* view, const QPoint& global)
        : m_view(view)
        , m_global(global)
    {
        QTest::mousePress(m_view, Qt::LeftButton, {}, local());
    }

    void moveBy(int dx)
    {
        m_global += QPoint(dx, 0);
        QTest::mouseMove(m_view, local());
    }

    void lift() { QTest::mouseRelease(m_view, Qt::LeftButton, {}, local()); }

private:
    QPoint local() const { return m_view->mapFromGlobal(m_global); }

    QWidget* m_view;
    QPoint m_global;
};

// The head bar's left or right button on the home content, as drawn: the leftmost or rightmost button on
// the head bar's button line.
Button* headButton(HomeViewController* home, bool left)
{
    QWidget* content = home->viewHomeContent();
    Button* found = nullptr;
    for (Button* button : content->findChildren<Button*>()) {
        const QPoint at = button->mapTo(content, QPoint());
        if (!button->isVisible() || at.y() != CnHelper::getNavigationBarHeight() - 36)
            continue;
        if (!found
            || (left ? at.x() < found->mapTo(content, QPoint()).x() : at.x() > found->mapTo(content, QPoint()).x()))
            found = button;
    }
    return found;
}

Button* buttonTitled(QWidget* view, const QString& title)
{
    for (Button* button : view->findChildren<Button*>()) {
        if (button->isVisible() && button->currentTitle() == title)
            return button;
    }
    return nullptr;
}

} // namespace

class TestHomeSideMenu : public QObject
{
    Q_OBJECT

private:
    // A signed-in home screen with its left menu slid open.
    static HomeViewController* openLeft(Fixture& f)
    {
        HomeViewController* home = f.open(true);
        home->showLeftMenu();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        return home;
    }

    static Finger touch(HomeViewController* home)
    {
        QWidget* content = home->viewRoot();
        return Finger(content, content->mapToGlobal(QPoint(60, 200)));
    }

private Q_SLOTS:
    // The left menu: the content slides right, the controls go off but the relocate button, the location
    // updates stop and the content takes taps and drags. Pressed again, the button closes it.
    void leftMenuButton()
    {
        Fixture f;
        HomeViewController* home = f.open(true);
        QVERIFY(!home->hasTouchEvents());
        QVERIFY(home->isLocationStarted());
        home->showLeftMenu();
        QVERIFY(!home->viewRoot()->isEnabled());
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen);
        QVERIFY(home->viewRoot()->isEnabled());
        QVERIFY(home->showingLeftView());
        QVERIFY(!home->vcLeft()->isHidden());
        QVERIFY(home->vcRight()->isHidden());
        QVERIFY(!home->nextButton()->isEnabled());
        QVERIFY(!home->mapView()->isEnabled());
        QVERIFY(!home->btnHolder()->isEnabled());
        QVERIFY(home->btnRelocate()->isEnabled());
        QVERIFY(!home->isLocationStarted());
        QVERIFY(home->hasTouchEvents());

        home->showLeftMenu();
        QVERIFY(home->nextButton()->isEnabledTo(home->viewRoot()));
        QVERIFY(home->isLocationStarted());
        QVERIFY(!home->hasTouchEvents());
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), 0);
        QVERIFY(!home->showingLeftView());
        QVERIFY(home->vcLeft()->isHidden());
    }

    // The right menu's button while the left menu is open: the left menu goes at once and the content
    // slides to the other side; now the relocate button is off too.
    void rightMenuButtonWhileLeftIsOpen()
    {
        Fixture f;
        HomeViewController* home = openLeft(f);
        home->showRightMenu();
        QVERIFY(home->vcLeft()->isHidden());
        QVERIFY(!home->showingLeftView());
        QVERIFY(home->showingRightView());
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), kRightOpen);
        QVERIFY(!home->btnRelocate()->isEnabled());
        QVERIFY(!home->vcRight()->isHidden());
    }

    void tapOnTheContentCloses()
    {
        Fixture f;
        HomeViewController* home = openLeft(f);
        QTest::mouseClick(home->viewRoot(), Qt::LeftButton, {}, QPoint(60, 200));
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), 0);
        QVERIFY(!home->showingLeftView());
        QVERIFY(!home->hasTouchEvents());
    }

    // A tap where the content still shows beside an open menu closes it, also on the controls switched off
    // there: clicks through the window, at the middle of the control's uncovered part.
    void tapOnTheUncoveredStripCloses_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("control");
        for (const bool left : { true, false }) {
            // The content's left edge shows beside the right menu, its right edge beside the left one.
            for (const char* control : { "map", "ticker", "tooltip", left ? "mode" : "next" })
                QTest::addRow("%s menu, %s", left ? "left" : "right", control) << left << QString::fromLatin1(control);
        }
    }

    void tapOnTheUncoveredStripCloses()
    {
        QFETCH(bool, left);
        QFETCH(QString, control);
        Fixture f;
        HomeViewController* home = f.open(true);
        f.zoomFirst();
        left ? home->showLeftMenu() : home->showRightMenu();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        Button* mode = home->voiceBtn()->isVisible() ? home->voiceBtn() : home->wordBtn();
        const QMap<QString, QWidget*> controls { { "map", home->mapView() }, { "ticker", home->btnHolder() },
            { "tooltip", home->headContainer() }, { "mode", mode }, { "next", home->nextButton() } };
        QWidget* target = controls.value(control);
        QWidget* top = f.window.get();
        const QRect strip = left ? QRect(kLeftOpen, 0, top->width() - kLeftOpen, top->height())
                                 : QRect(0, 0, top->width() + kRightOpen, top->height());
        const QRect uncovered = QRect(target->mapTo(top, QPoint()), target->size()) & strip;
        QVERIFY(!uncovered.isEmpty());
        QCOMPARE(top->childAt(uncovered.center()), target);
        QVERIFY(!target->isEnabled());

        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, uncovered.center());
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), 0);
        QVERIFY(!home->showingLeftView());
        QVERIFY(!home->showingRightView());
        QVERIFY(!home->hasTouchEvents());
        QVERIFY(!home->searchView() || home->searchView()->isHidden());
    }

    // Dragged 100 points left the content moves 80; let go while still moving left, the menu closes.
    void dragLeftAndLetGoCloses()
    {
        Fixture f;
        HomeViewController* home = openLeft(f);
        Finger finger = touch(home);
        finger.moveBy(-12);
        QVERIFY(!home->qcView()->isEnabled());
        finger.moveBy(-100);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen - 80);
        finger.lift();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), 0);
        QVERIFY(!home->showingLeftView());
        QVERIFY(home->qcView()->isEnabled());
        QVERIFY(home->nextButton()->isEnabled());
    }

    // Let go after the last movement went right, the menu slides back open; the quick-call strip stays off
    // until the content is back at 0.
    void dragBackRightAndLetGoStaysOpen()
    {
        Fixture f;
        HomeViewController* home = openLeft(f);
        Finger finger = touch(home);
        finger.moveBy(-12);
        finger.moveBy(-100);
        finger.moveBy(10);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen - 80 + 8);
        finger.lift();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen);
        QVERIFY(home->showingLeftView());
        QVERIFY(!home->qcView()->isEnabled());
        QVERIFY(home->hasTouchEvents());
    }

    // A step that would take the content past the open position or past 0 does not move it.
    void dragBeyondTheEdgesIsIgnored()
    {
        Fixture f;
        HomeViewController* home = openLeft(f);
        Finger finger = touch(home);
        finger.moveBy(12);
        finger.moveBy(40);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen);
        finger.moveBy(-52);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen);
        finger.moveBy(-40);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen - 32);
        finger.moveBy(-300);
        QCOMPARE(home->viewRoot()->x(), kLeftOpen - 32);
        finger.lift();
    }

    // Leaving the screen takes the recognisers away; coming back with the menu still open brings them back.
    void aMenuLeftOpenStaysOpen()
    {
        Fixture f;
        HomeViewController* home = openLeft(f);
        home->viewWillDisappear(false);
        QVERIFY(!home->hasTouchEvents());
        home->viewWillAppear(false);
        home->viewDidAppear(false);
        QVERIFY(home->hasTouchEvents());
        QVERIFY(home->showingLeftView());
        QCOMPARE(home->viewRoot()->x(), kLeftOpen);
    }

    // A sign-out half-way through a slide (a frozen account, a refused token) stops it: the content and all
    // its controls take touches again, and the sign-in button opens the sign-in screen.
    void signOutDuringASlide_data()
    {
        QTest::addColumn<QString>("slide");
        QTest::newRow("left menu opening") << "left";
        QTest::newRow("right menu opening") << "right";
        QTest::newRow("menu closing") << "closing";
    }

    void signOutDuringASlide()
    {
        QFETCH(QString, slide);
        Fixture f;
        HomeViewController* home = f.open(true);
        f.zoomFirst();
        QWidget* top = f.window.get();
        Button* menuButton = headButton(home, slide != "right");
        QVERIFY(menuButton);
        clickInWindow(menuButton);
        if (slide == "closing") {
            f.clock().advance(HomeViewController::kMenuSlideMs);
            QCOMPARE(home->viewRoot()->x(), kLeftOpen);
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, QPoint(kLeftOpen + 60, 300));
        }
        f.clock().advance(HomeViewController::kMenuSlideMs / 2);
        QVERIFY(!home->viewHomeContent()->isEnabled());

        home->setIsLoggedIn(false);
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewHomeContent()->x(), 0);
        const QWidget* controls[] = { home->nextButton(), home->voiceBtn(), home->ctf_from(), home->mapView(),
            home->headContainer(), home->qcView(), home->btnHolder(), home->btnRelocate() };
        for (const QWidget* control : controls)
            QVERIFY2(control->isEnabled(), control->metaObject()->className());
        Button* signIn = buttonTitled(home->viewHomeContent(), QStringLiteral("一键登录"));
        QVERIFY(signIn);
        clickInWindow(signIn);
        f.clock().advance(1000);
        QVERIFY(f.eventRecorded("LoginBtnPressed"));
        QVERIFY(home->navigationController()->presentedViewController());
    }

    // Signed out, no menu opens.
    void noMenusWhileSignedOut()
    {
        Fixture f;
        HomeViewController* home = f.open(false);
        home->showLeftMenu();
        home->showRightMenu();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(home->viewHomeContent()->x(), 0);
        QVERIFY(!home->hasTouchEvents());
    }
};

QTEST_MAIN(TestHomeSideMenu)
#include "tst_homesidemenu.moc"
