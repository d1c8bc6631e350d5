/*
 * Tests the guide screen's layout and paging and the status-bar banner's text, animation and
 * stacking. init gives each test a fresh TestEnvironment whose scheduler drives animations.
 * cleanup restores the short screen height so a tall-screen row cannot leak into later tests.
 * Guide tests set the screen height, place a GuidesViewController in a Window and check geometry,
 * images and drag behaviour. Banner tests check the count text, the slide of its label and that it
 * stays above screens presented later.
 */
#include "app/GuidesViewController.h"
#include "app/StatusBarWindow.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

class TestAppScreens : public QObject
{
    Q_OBJECT

private:
    // Recreated for every test; tests advance its scheduler to finish page turns and slides.
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        Screen::setHeight(Screen::kShortHeight);
        m_env.reset();
    }

    void guideLayoutFollowsTheScreen_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("buttonY");
        // The tall screen takes "-568h" image names and lowers the enter button from 330 to 373.
        QTest::newRow("480 points") << int(Screen::kShortHeight) << QString() << 330;
        QTest::newRow("568 points") << int(Screen::kTallHeight) << QStringLiteral("-568h") << 373;
    }

    void guideLayoutFollowsTheScreen()
    {
        QFETCH(int, height);
        QFETCH(QString, suffix);
        QFETCH(int, buttonY);
        Screen::setHeight(height);
        Window window;
        auto* guide = new GuidesViewController;
        window.setRootViewController(guide);

        ScrollView* strip = guide->guideScroll();
        // The strip starts 20 above the window and is 20 taller; at 480 points it is 500 high at y
        // -20.
        QCOMPARE(strip->geometry(), QRect(0, -20, 320, height + 20));
        QVERIFY(strip->isPagingEnabled());
        QCOMPARE(strip->contentSize(), QSize(320 * 4, height + 20));
        QCOMPARE(strip->pageCount(), 4);
        const QList<ImageView*> pages = strip->contentView()->findChildren<ImageView*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(pages.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("guides%1").arg(i + 1) + suffix;
            // Pages are guides1 to guides4 plus the suffix, for example guides2-568h on the tall
            // screen.
            QCOMPARE(GuidesViewController::pageImageName(i + 1, height), name);
            QVERIFY2(!pages[i]->image().isNull(), qPrintable(name));
            QCOMPARE(pages[i]->image().bitmap(), Image::named(name).bitmap());
            QCOMPARE(pages[i]->geometry(), QRect(320 * i, 0, 320, height + 20));
        }
        // The button sits on the fourth page starting at 960: x 1061 with width 117, so its centre
        // is near 1120, the page's middle.
        QCOMPARE(guide->enterBtn()->geometry(), QRect(320 * 3 + 101, buttonY, 117, 36));
        QVERIFY(!guide->enterBtn()->backgroundImage(Button::State::Normal).isNull());
        QVERIFY(!guide->enterBtn()->backgroundImage(Button::State::Highlighted).isNull());
        // The indicator is placed at page-four centre minus 10 and half the screen height, for
        // example (1110, 240) at 480 points.
        QCOMPARE(guide->aivWaiting()->pos(), QPoint(320 * 3 + 160 - 10, height / 2));
        QVERIFY(!guide->aivWaiting()->isAnimating());
    }

    // Dragging never goes past the last page and a released drag ends on a page.
    void guideStripPagesWithoutBouncing()
    {
        Window window;
        auto* guide = new GuidesViewController;
        window.setRootViewController(guide);
        window.makeKeyAndVisible();
        ScrollView* strip = guide->guideScroll();
        strip->setContentOffsetAnimated({ 320 * 3, 0 }, false);
        // A 90-point leftward drag on the last page leaves the offset at 960, with no bounce past
        // the end.
        QTest::mousePress(strip, Qt::LeftButton, {}, { 100, 200 });
        QTest::mouseMove(strip, { 10, 200 });
        QCOMPARE(strip->contentOffset(), QPoint(320 * 3, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, { 10, 200 });
        m_env->scheduler().advance(ScrollView::kPageTurnMs);
        QCOMPARE(strip->currentPage(), 3);

        // A 100-point rightward drag from the last page, released, settles on page three at offset
        // 640.
        QTest::mousePress(strip, Qt::LeftButton, {}, { 100, 200 });
        QTest::mouseMove(strip, { 200, 200 });
        QTest::mouseRelease(strip, Qt::LeftButton, {}, { 200, 200 });
        m_env->scheduler().advance(ScrollView::kPageTurnMs);
        QCOMPARE(strip->contentOffset(), QPoint(320 * 2, 0));
    }

    // Counts above 9 are shown as "9+", as rows 10 and 250 show.
    void bannerText_data()
    {
        QTest::addColumn<uint>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1u << "您有1条新消息";
        QTest::newRow("9") << 9u << "您有9条新消息";
        QTest::newRow("10") << 10u << "您有9+条新消息";
        QTest::newRow("250") << 250u << "您有9+条新消息";
    }

    void bannerText()
    {
        QFETCH(uint, count);
        QFETCH(QString, text);
        QCOMPARE(StatusBarWindow::noticeText(count), text);
    }

    // The strip appears with the first notice and the text slides up into it over half a second.
    void bannerSlidesTheCountIn()
    {
        Window window;
        StatusBarWindow banner(StatusBarWindow::kFrame, &window);
        // kFrame puts the banner 120 wide at x 200 and 20 high.
        QCOMPARE(banner.geometry(), QRect(200, 0, 120, 20));
        // Clearing before any notice keeps the panel hidden.
        banner.clearNotice();
        QVERIFY(banner.pannelView()->isHidden());

        banner.showNoticeMsgCount(QString(), 3);
        QVERIFY(!banner.pannelView()->isHidden());
        QCOMPARE(banner.labelView()->text(), QStringLiteral("您有3条新消息"));
        QCOMPARE(banner.labelView()->geometry(), StatusBarWindow::kLabelParked);
        // Halfway through the slide the label lies strictly between y 0 and 20.
        m_env->scheduler().advance(StatusBarWindow::kSlideMs / 2);
        QVERIFY(banner.labelView()->y() > 0 && banner.labelView()->y() < 20);
        m_env->scheduler().advance(StatusBarWindow::kSlideMs / 2);
        QCOMPARE(banner.labelView()->geometry(), StatusBarWindow::kLabelShown);
        QCOMPARE(banner.iconView()->geometry(), StatusBarWindow::kIconShown);

        // Clearing after a notice empties and parks the label but leaves the panel showing.
        banner.clearNotice();
        QCOMPARE(banner.labelView()->text(), QString());
        QCOMPARE(banner.labelView()->geometry(), StatusBarWindow::kLabelParked);
        QVERIFY(!banner.pannelView()->isHidden());
        banner.enableWindow(false);
        QVERIFY(banner.isHidden());
        banner.enableWindow(true);
        QVERIFY(!banner.isHidden());
    }

    void bannerStaysAboveScreensShownLater()
    {
        Window window;
        auto* root = new ViewController;
        window.setRootViewController(root);
        auto* banner = new StatusBarWindow(StatusBarWindow::kFrame, &window);
        window.makeKeyAndVisible();
        root->presentViewControllerAnimatedCompletion(new ViewController, false);
        // Advancing by zero runs the queued presentation work before the stacking is checked.
        m_env->scheduler().advance(0);
        // The banner must still be the window's last child, which puts it above the screen
        // presented after it.
        QCOMPARE(window.children().last(), banner);
    }
};

// QTEST_MAIN gives a GUI application object, needed for the windows and mouse events here.
QTEST_MAIN(TestAppScreens)
#include "tst_appscreens.moc"
