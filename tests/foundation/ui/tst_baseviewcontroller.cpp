/*
 * Checks BaseViewController through Screen, a subclass that exposes its protected views and
 * records network replies. Each test gets a fresh TestEnvironment and a 320×480
 * NavigationController whose root is a Screen. Tests push screens and advance the environment's
 * scheduler to finish transitions and HUD fades. They then inspect the navigation item, the bar,
 * the head view's children and the animations on the controller's layer. The anonymous-namespace
 * helpers find bar button containers and buttons, find an ImageView by bitmap, and render widgets
 * or stretched pictures for pixel comparison. cleanup destroys the controller and runs the
 * resulting deferred deletes before the environment goes away.
 */
#include "foundation/CnHelper.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Layer.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/View.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QPainter>
#include <QTest>

using namespace lantu;

namespace {

// A screen that shows its protected parts and writes every reply it gets into a list that outlives it.
class Screen final : public BaseViewController
{
public:
    // The list is not owned and may be null; a null list drops every reply and error.
    explicit Screen(QStringList* replies = nullptr)
        : m_replies(replies)
    {
    }

    Label* titleLabel() const { return m_titleLabel; }
    Label* busyTitleLabel() const { return m_busyTitleLabel; }
    QWidget* viewHead() const { return m_viewHead; }
    ImageView* imgvBg() const { return m_imgvBg; }
    Button* btnLeft() const { return m_btnLeft; }
    Button* btnRight() const { return m_btnRight; }
    // The custom pop reads this on the screen it returns to. Setting barless on the root therefore
    // makes a custom back to the root hide the bar again.
    bool showsNavigationBar() const override { return !barless; }

    // A screen without a navigation bar, as the home screen.
    bool barless = false;

    // Records the reply's "cmd" value. QVariant::toString gives an empty string when the key is
    // absent, so such replies still count.
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine*, const QVariantMap& data, CnAPIRequest*) override
    {
        if (m_replies)
            m_replies->append(data.value(QStringLiteral("cmd")).toString());
    }
    // Errors go into the same list as replies, so a test counts both kinds of answer together.
    void cnNetworkEngineErrorTag(CnNetworkEngine*, const Error& error, CnAPIRequest*) override
    {
        if (m_replies)
            m_replies->append(error.description());
    }

private:
    QStringList* m_replies;
};

// Gives the custom view of the left bar item, or null when no item is set; rightView does the same
// for the right side.
QWidget* leftView(BaseViewController* screen)
{
    BarButtonItem* item = screen->navigationItem()->leftBarButtonItem();
    return item ? item->customView() : nullptr;
}

QWidget* rightView(BaseViewController* screen)
{
    BarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    return item ? item->customView() : nullptr;
}

// findChild searches recursively, so this finds the first Button at any depth; a null container
// gives null.
Button* buttonIn(QWidget* container)
{
    return container ? container->findChild<Button*>() : nullptr;
}

// The view that shows the named picture somewhere inside the widget, or nothing.
ImageView* viewShowing(QWidget* widget, const QString& picture)
{
    // Matches by bitmap equality, so the first view in findChildren order that shows an identical
    // picture wins, whatever its role.
    const QImage bitmap = Image::named(picture).bitmap();
    for (ImageView* view : widget->findChildren<ImageView*>()) {
        if (view->image().bitmap() == bitmap)
            return view;
    }
    return nullptr;
}

// Builds the expected drawing of a bar: the picture smoothly scaled to the full size over a
// transparent canvas.
QImage stretched(const Image& picture, const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), picture.bitmap());
    return canvas;
}

// Uses the same format and transparent fill as stretched, so the two images can be compared pixel
// for pixel with QImage equality.
QImage rendered(QWidget* widget)
{
    QImage canvas(widget->size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    widget->render(&canvas, {}, {}, QWidget::DrawChildren);
    return canvas;
}

} // namespace

class TestBaseViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NavigationController> m_navigation;
    // The bottom of the stack; every test that pops from a pushed screen expects to land here.
    Screen* m_root = nullptr;

    // With animated set, the push finishes only after the scheduler advances
    // NavigationController::kTransitionMs.
    Screen* pushed(bool animated = false)
    {
        auto* screen = new Screen;
        m_navigation->pushViewControllerAnimated(screen, animated);
        return screen;
    }

    // Runs pending deleteLater calls immediately, since no event loop runs between the steps of a
    // test.
    void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_root = new Screen;
        m_navigation = std::make_unique<NavigationController>(m_root);
        // Every geometry below assumes this 320-point width, e.g. a 50-wide right button at x =
        // 320 - 50 - 10 = 260.
        m_navigation->resize(320, 480);
    }

    void cleanup()
    {
        // The controller goes first and its deferred deletes run while the environment still
        // exists; reversing the order would run them after it.
        m_navigation.reset();
        deleteLaterNow();
        m_env.reset();
    }

    // The system version text alone chooses the bar picture; the rows cover one version on each
    // side of 7.
    void barPictureFollowsTheSystemVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("picture");
        QTest::newRow("system 7 and later") << QStringLiteral("12.1.0") << QStringLiteral("top_bar64.png");
        QTest::newRow("before system 7") << QStringLiteral("6.1.3") << QStringLiteral("top_bar.png");
    }

    // Every place that sets a bar background: the screen's navigation bar, its head view and the default
    // that every other bar falls back on.
    void barPictureFollowsTheSystemVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, picture);
        // Set before the push so that the screen's set-up sees this version.
        m_env->device().m_systemVersion = version;
        Screen* screen = pushed();
        const Image expected = Image::named(picture);
        QCOMPARE(m_navigation->navigationBar()->backgroundImage().bitmap(), expected.bitmap());
        // A null host puts the head view inside the screen itself.
        screen->addHeadView(nullptr);
        QVERIFY(viewShowing(screen->viewHead(), picture));
        // A bar that was never given a picture must draw the default picture stretched to its own
        // size.
        NavigationBar plain;
        QCOMPARE(rendered(&plain), stretched(expected, plain.size()));
    }

    void setUpGivesTheBarItsBackgroundAndTakesTheApplicationFrame()
    {
        Screen* screen = pushed();
        // The bar background is resizable with cap insets (2, 5, 2, 5) and is 320×64 at the
        // default version.
        QVERIFY(m_navigation->navigationBar()->backgroundImage().isResizable());
        QCOMPARE(m_navigation->navigationBar()->backgroundImage().capInsets(), Image::edgeInsets(2, 5, 2, 5));
        QCOMPARE(m_navigation->navigationBar()->backgroundImage().size(), QSizeF(320, 64));
        // The screen fills its background from a texture-pattern brush in its palette.
        QVERIFY(screen->autoFillBackground());
        QCOMPARE(screen->palette().window().style(), Qt::TexturePattern);
    }

    void backIsRefusedWhileAHudShows()
    {
        Screen* screen = pushed();
        // While a HUD sits on the screen's own view, backTo leaves the screen on top. Hiding the
        // HUD without animation lifts the block at once.
        ProgressHudAdditions::showHUDAddedToWithTextAnimated(screen, QStringLiteral("正在提交，请稍候"), false);
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), screen);

        ProgressHud::hideHUDForViewAnimated(screen, false);
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), m_root);
    }

    void backWaitsForAnAnimatedHideToEnd()
    {
        Screen* screen = pushed();
        ProgressHud::showHUDAddedToAnimated(screen, false);
        // An animated hide still counts as showing until ProgressHud::kFadeMs has passed on the
        // scheduler.
        ProgressHud::hideHUDForViewAnimated(screen, true);
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), screen);
        m_env->scheduler().advance(ProgressHud::kFadeMs);
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), m_root);
    }

    void aHudDeeperInTheViewDoesNotHoldBack()
    {
        Screen* screen = pushed();
        // A HUD on a child widget is not seen by HUDisShowing on the screen, so back goes ahead.
        auto* panel = new QWidget(screen);
        ProgressHud::showHUDAddedToAnimated(panel, false);
        QVERIFY(!ProgressHudAdditions::HUDisShowing(screen));
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), m_root);
    }

    void customPushThenBackUsesTheCustomPop()
    {
        // The root is barless and the bar is hidden, so the custom push must show the bar and the
        // custom back must hide it again.
        m_root->barless = true;
        m_navigation->setNavigationBarHiddenAnimated(true, false);
        auto* screen = new Screen;
        // Called on the root, which pushes onto its own navigation controller and marks the pushed
        // screen kSkipTypeCustom.
        m_root->pushViewControllerCustom(screen);

        QCOMPARE(screen->skipType(), BaseViewController::kSkipTypeCustom);
        QCOMPARE(m_navigation->topViewController(), screen);
        QVERIFY(!m_navigation->isNavigationBarHidden());
        // The custom push puts a "PUSH_HISTORY" transition on the controller's layer: move-in from
        // the right, 320 ms, InQuad. It is gone once 320 ms have passed.
        const std::optional<Transition> push = Layer::of(m_navigation.get())->animationForKey("PUSH_HISTORY");
        QVERIFY(push);
        QCOMPARE(push->type, Transition::Type::MoveIn);
        QCOMPARE(push->subtype, Transition::Subtype::FromRight);
        QCOMPARE(push->durationMs, 320);
        QCOMPARE(push->timing, QEasingCurve::InQuad);
        m_env->scheduler().advance(320);
        QVERIFY(!Layer::of(m_navigation.get())->animationForKey("PUSH_HISTORY"));

        // backTo on a custom-pushed screen adds a "POP_HISTORY" reveal from the left. After its
        // 320 ms, no animation of any key remains on the layer.
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), m_root);
        QVERIFY(m_navigation->isNavigationBarHidden());
        const std::optional<Transition> pop = Layer::of(m_navigation.get())->animationForKey("POP_HISTORY");
        QVERIFY(pop);
        QCOMPARE(pop->type, Transition::Type::Reveal);
        QCOMPARE(pop->subtype, Transition::Subtype::FromLeft);
        QCOMPARE(pop->durationMs, 320);
        m_env->scheduler().advance(320);
        QVERIFY(Layer::of(m_navigation.get())->animationKeys().isEmpty());
    }

    // The custom pop hides the bar only on the way back to a screen without one: a screen pushed from the root
    // over a screen with a bar (a conversation opened over the history) comes back to that screen's bar.
    void theCustomPopLeavesTheBarOfTheScreenBeneath()
    {
        m_root->barless = true;
        m_navigation->setNavigationBarHiddenAnimated(true, false);
        auto* history = new Screen;
        m_root->pushViewControllerCustom(history);
        auto* conversation = new Screen;
        // Also pushed through the root, yet it lands above history, the current top.
        m_root->pushViewControllerCustom(conversation);
        QCOMPARE(m_navigation->topViewController(), conversation);

        // Returning to history, which has a bar, keeps the bar shown; only the return to the
        // barless root hides it.
        conversation->backTo();
        QCOMPARE(m_navigation->topViewController(), history);
        QVERIFY(!m_navigation->isNavigationBarHidden());
        history->backTo();
        QCOMPARE(m_navigation->topViewController(), m_root);
        QVERIFY(m_navigation->isNavigationBarHidden());
    }

    void normalPushThenBackUsesThePlatformPop()
    {
        // A normal animated push. After its transition, back uses the platform pop, which records
        // its animation under "navigation" and never "POP_HISTORY".
        Screen* screen = pushed(true);
        m_env->scheduler().advance(NavigationController::kTransitionMs);
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), m_root);
        QVERIFY(!m_navigation->isNavigationBarHidden());
        QVERIFY(!Layer::of(m_navigation.get())->animationForKey("POP_HISTORY"));
        const std::optional<Transition> pop = Layer::of(m_navigation.get())->animationForKey("navigation");
        QVERIFY(pop);
        QCOMPARE(pop->subtype, Transition::Subtype::FromLeft);
    }

    void otherSkipTypesStay()
    {
        Screen* screen = pushed();
        // With skip type 1, backTo does not pop.
        screen->setSkipType(1);
        screen->backTo();
        QCOMPARE(m_navigation->topViewController(), screen);
    }

    void aCustomPushOutsideANavigationControllerDropsTheScreen()
    {
        // This screen has no navigation controller, so a custom push has nowhere to go and the
        // pushed screen is deleted later. The QPointer goes null once deferred deletes run.
        Screen lone;
        QPointer<Screen> screen = new Screen;
        lone.pushViewControllerCustom(screen);
        deleteLaterNow();
        QVERIFY(!screen);
    }

    void titleLabel()
    {
        m_root->setTitleText(QStringLiteral("发布打车"));
        Label* label = m_root->titleLabel();
        QVERIFY(label);
        QCOMPARE(m_root->navigationItem()->titleView(), label);
        QCOMPARE(label->text(), QStringLiteral("发布打车"));
        const qreal width
            = CnHelperViews::getAutoSizeFont(QStringLiteral("发布打车"), Font::boldSystemFontOfSize(20)).width();
        // Width is the ceiling of the measured bold-20 width; height is the full 44-point bar.
        QCOMPARE(label->width(), qCeil(width));
        QCOMPARE(label->height(), 44);
        QCOMPARE(label->textColor(), QColor(Qt::white));
        QCOMPARE(label->shadowColor(), QColor(36, 75, 14));
        QCOMPARE(label->shadowOffset(), QPointF(0, -1));
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 20);

        // Empty text clears the navigation item's title but keeps the label, still showing the
        // previous text.
        m_root->setTitleText(QString(""));
        QCOMPARE(m_root->navigationItem()->title(), QString(""));
        QCOMPARE(m_root->titleLabel(), label);
        QCOMPARE(label->text(), QStringLiteral("发布打车"));
    }

    void busyTitleKeepsOneLabelAndFollowsTheText()
    {
        m_root->setTitleText(QStringLiteral("司机位置"));
        // Starting busy replaces the title view with a separate 200×44 label.
        m_root->startTitleBusy(QStringLiteral("正在定位"));
        Label* busy = m_root->busyTitleLabel();
        QVERIFY(busy);
        QCOMPARE(m_root->navigationItem()->titleView(), busy);
        QCOMPARE(busy->geometry().size(), QSize(200, 44));

        const QString second = QStringLiteral("加载中");
        // A second start reuses the same busy label, changes its text, and keeps exactly one
        // indicator, tagged 1000.
        m_root->startTitleBusy(second);
        QCOMPARE(m_root->busyTitleLabel(), busy);
        QCOMPARE(busy->text(), second);
        const QList<ActivityIndicatorView*> indicators = busy->findChildren<ActivityIndicatorView*>();
        QCOMPARE(indicators.size(), 1);
        QCOMPARE(View::tag(indicators.first()), 1000);
        const qreal width = CnHelperViews::getAutoSizeFont(second, Font::systemFontOfSize(20)).width();
        // The indicator sits 30 points left of the centred text. For the three-character second
        // text at 20 points, width is 60, so x = 100 - 30 - 30 = 40. y = 12 centres the 20-point
        // indicator in 44 points.
        QCOMPARE(indicators.first()->geometry(), QRect(int(100 - 30 - width / 2), 12, 20, 20));
        QVERIFY(indicators.first()->isAnimating());

        // While busy, a new title updates only the plain label. stopTitleBusy removes the busy
        // label and puts the plain label back with the newest text.
        m_root->setTitleText(QStringLiteral("司机在这里"));
        QCOMPARE(m_root->navigationItem()->titleView(), busy);
        m_root->stopTitleBusy();
        QVERIFY(!m_root->busyTitleLabel());
        QCOMPARE(m_root->navigationItem()->titleView(), m_root->titleLabel());
        QCOMPARE(m_root->titleLabel()->text(), QStringLiteral("司机在这里"));
    }

    void busyTitleWithoutATitleLeavesThePlainTitle()
    {
        // With no title ever set, stopping leaves no title view at all.
        m_root->startTitleBusy(QStringLiteral("正在定位"));
        m_root->stopTitleBusy();
        QVERIFY(!m_root->navigationItem()->titleView());
    }

    void fontsMeasureTwelvePointsPerChineseCharacter()
    {
        // The widths below assume the app's Chinese face: every character is as wide as the font is high.
        QCOMPARE(
            CnHelperViews::getAutoSizeFont(QStringLiteral("五个汉字了"), Font::boldSystemFontOfSize(12)).width(), 60.0);
    }

    // Widths follow from 12 points per character. Back and left buttons have a minimum width of
    // 50. A six-character back title (72) gives 92, and a five-character right title (60) gives
    // 68. Left buttons sit at x 10, right ones at 320 - width - 10, and image buttons flush right
    // at 320 - width.
    void barButtonWidths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("shown");
        // A null string; a back button without a title falls back to the same text as the
        // short-title row.
        const QString nil;
        QTest::newRow("back without title") << "back" << nil << nil << 50 << 0 << QStringLiteral("返回");
        QTest::newRow("back, short title")
            << "back" << QStringLiteral("返回") << nil << 50 << 0 << QStringLiteral("返回");
        QTest::newRow("back, long title")
            << "back" << QStringLiteral("返回上一页面") << nil << 92 << 0 << QStringLiteral("返回上一页面");
        QTest::newRow("left, 24-point title")
            << "left" << QStringLiteral("完成") << nil << 50 << 10 << QStringLiteral("完成");
        QTest::newRow("right, 36-point title")
            << "right" << QStringLiteral("下一步") << nil << 50 << 320 - 50 - 10 << QStringLiteral("下一步");
        QTest::newRow("right, 60-point title")
            << "right" << QStringLiteral("五个汉字了") << nil << 68 << 320 - 68 - 10 << QStringLiteral("五个汉字了");
        QTest::newRow("image, no title") << "image" << nil << QStringLiteral("test_content.png") << 40 << 320 - 40
                                         << QString();
        QTest::newRow("image and 60-point title")
            << "image" << QStringLiteral("五个汉字了") << QStringLiteral("test_content.png") << 91 << 320 - 91
            << QStringLiteral("五个汉字了");
        QTest::newRow("no image, 60-point title")
            << "image" << QStringLiteral("五个汉字了") << nil << 71 << 320 - 71 << QStringLiteral("五个汉字了");
    }

    void barButtonWidths()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(int, width);
        QFETCH(int, x);
        QFETCH(QString, shown);
        QWidget* container = nullptr;
        // kind chooses which setter builds the bar item; every other kind goes to the image right
        // button.
        if (kind == "back") {
            m_root->setBackButtonItem(title);
            container = leftView(m_root);
        } else if (kind == "left") {
            m_root->setLeftButtomItemAction(title, {});
            container = leftView(m_root);
        } else if (kind == "right") {
            m_root->setRightButtomItemAction(title, {});
            container = rightView(m_root);
        } else {
            m_root->setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
                { .title = title, .content = content });
            container = rightView(m_root);
        }
        QVERIFY(container);
        // The bar keeps the x the screen gave and centres the container in its lower 44 points.
        QCOMPARE(container->geometry(), QRect(x, NavigationBar::kContentTop, width, 44));
        Button* button = buttonIn(container);
        // Every button is 30 high and sits 8 points down inside its 44-point container.
        QCOMPARE(button->geometry(), QRect(0, 8, width, 30));
        QCOMPARE(button->currentTitle(), shown);
        // Only right and image buttons carry tag 6000; back and left buttons keep tag 0.
        QCOMPARE(View::tag(button), kind == "right" || kind == "image" ? 6000 : 0);
    }

    void barButtonLooks()
    {
        m_root->setBackButtonItem();
        Button* back = buttonIn(leftView(m_root));
        // The back button's background stretches with insets (0, 15, 0, 8), and its title is
        // nudged by (2, 6) with a 12-pixel font.
        QCOMPARE(back->backgroundImage(Button::State::Normal).capInsets(), Image::edgeInsets(0, 15, 0, 8));
        QCOMPARE(back->titleEdgeInsets(), Image::edgeInsets(2, 6, 0, 0));
        QCOMPARE(back->titleColor(Button::State::Highlighted), QColor(Qt::white));
        QCOMPARE(back->titleShadowColor(Button::State::Normal), QColor(36, 75, 14));
        QCOMPARE(back->titleLabel()->font().pixelSize(), 12);

        m_root->setRightButtomItemAction(QStringLiteral("确定"), {});
        Button* right = buttonIn(rightView(m_root));
        // The right button has its own highlighted background, stretched with insets (0, 6, 0, 6).
        QCOMPARE(right->backgroundImage(Button::State::Highlighted).capInsets(), Image::edgeInsets(0, 6, 0, 6));
        QVERIFY(!right->backgroundImage(Button::State::Highlighted).isNull());
    }

    void imageRightButtonTakesTheGivenLook()
    {
        QFont font = Font::systemFontOfSize(15);
        m_root->setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
            { .title = QStringLiteral("分享"),
                .content = QStringLiteral("test_content.png"),
                .tip = QStringLiteral("test_tip.png"),
                .titleColor = Qt::yellow,
                .titleFont = font });
        Button* button = buttonIn(rightView(m_root));
        QCOMPARE(button->titleLabel()->font().pixelSize(), 15);
        QCOMPARE(button->titleColor(Button::State::Normal), QColor(Qt::yellow));
        // A given colour and font replace the defaults, and no shadow colour is set.
        QVERIFY(!button->titleShadowColor(Button::State::Normal).isValid());
        QCOMPARE(button->image(Button::State::Normal).size(), QSizeF(20, 20));
        ImageView* tip = button->badge();
        QVERIFY(tip);
        // The tip badge is 15×15, placed 11 points in from the button's right edge and 2 above its
        // top, so it overhangs both edges.
        QCOMPARE(tip->geometry(), QRect(button->x() + button->width() - 11, button->y() - 2, 15, 15));
    }

    void tipBadgesShowWhole_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("back button") << "back";
        QTest::newRow("right image button") << "right";
        QTest::newRow("head view, left") << "head left";
        QTest::newRow("head view, right") << "head right";
    }

    // For each place a tip badge can appear, the badge must be visible and unclipped once the
    // window is really painted.
    void tipBadgesShowWhole()
    {
        QFETCH(QString, place);
        const QString tip = QStringLiteral("test_tip.png");
        Screen* screen = pushed();
        Button* button = nullptr;
        if (place == "back") {
            screen->setBackButtonItemImg_normalImg_downImg_tip(QStringLiteral("返回"), {}, {}, tip);
            button = buttonIn(leftView(screen));
        } else if (place == "right") {
            screen->setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
                { .title = QString(), .content = QStringLiteral("test_content.png"), .tip = tip });
            button = buttonIn(rightView(screen));
        } else {
            m_navigation->setNavigationBarHiddenAnimated(true, false);
            const QString title = QStringLiteral("附近");
            if (place == "head left") {
                screen->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
                    { .title = title, .tip = tip });
                button = screen->btnLeft();
            } else {
                screen->setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
                    { .title = title, .tip = tip });
                button = screen->btnRight();
            }
        }
        // The window is shown and exposed so that visibility, clipping and grab reflect a real
        // paint.
        m_navigation->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigation.get()));

        QWidget* top = m_navigation.get();
        ImageView* badge = viewShowing(top, tip);
        QVERIFY(badge);
        QVERIFY(badge->isVisible());
        // Expected badge rectangle in the top widget's coordinates, from the same (width - 11, -2)
        // offset.
        const QRect expected(button->mapTo(top, QPoint(button->width() - 11, -2)), QSize(15, 15));
        QCOMPARE(QRect(badge->mapTo(top, QPoint()), badge->size()), expected);
        // The whole rectangle is visible, so no parent clips it.
        QCOMPARE(badge->visibleRegion(), QRegion(badge->rect()));
        // The red disc shows above the button's top edge and beyond its right edge too.
        const QImage shown = top->grab().toImage();
        // (7, 1) lies 1 point above the button's top edge, and (13, 7) lies 2 points beyond its
        // right edge, given the badge's (width - 11, -2) origin.
        QCOMPARE(shown.pixelColor(expected.topLeft() + QPoint(7, 1)), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(expected.topLeft() + QPoint(13, 7)), QColor(Qt::red));
    }

    void barButtonsCallTheirActions()
    {
        Screen* screen = pushed();
        int finished = 0;
        // The action runs synchronously on click, so the count can be read right after.
        screen->setLeftButtomItemAction(QStringLiteral("完成"), [&finished] { ++finished; });
        buttonIn(leftView(screen))->click();
        QCOMPARE(finished, 1);

        // The back button's own action pops the pushed screen.
        screen->setBackButtonItem();
        buttonIn(leftView(screen))->click();
        QCOMPARE(m_navigation->topViewController(), m_root);
    }

    void rightButtonTitleChangesInPlace()
    {
        m_root->setRightButtomItemAction(QStringLiteral("编辑"), {});
        Button* button = buttonIn(rightView(m_root));
        const QRect before = rightView(m_root)->geometry();
        // The title changes on the same button, and the container keeps its old geometry even
        // though the new text is longer.
        m_root->setRightButtomItemTitle(QStringLiteral("完成编辑啦"));
        QCOMPARE(buttonIn(rightView(m_root)), button);
        QCOMPARE(button->currentTitle(), QStringLiteral("完成编辑啦"));
        QCOMPARE(rightView(m_root)->geometry(), before);
    }

    void backButtonNilHidesEveryBackButton()
    {
        Screen* screen = pushed();
        QVERIFY(m_navigation->navigationBar()->backButton());
        // Leaves a zero-size left view and also removes the bar's platform back button.
        screen->setBackButtonItemNil();
        QCOMPARE(leftView(screen)->size(), QSize(0, 0));
        QVERIFY(!m_navigation->navigationBar()->backButton());
    }

    // Only the old version gets a 44-point head view; unreadable or missing version text is
    // treated as new, giving 64.
    void headView_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("height");
        QTest::newRow("system 7 and later") << QStringLiteral("12.1.0") << 64;
        QTest::newRow("before system 7") << QStringLiteral("6.1.3") << 44;
        QTest::newRow("system that does not tell its version") << QStringLiteral("unknown") << 64;
        QTest::newRow("no version text") << QString() << 64;
    }

    void headView()
    {
        QFETCH(QString, version);
        QFETCH(int, height);
        m_env->device().m_systemVersion = version;
        auto screen = std::make_unique<Screen>();
        // The screen's view is loaded before addHeadView uses it.
        screen->loadViewIfNeeded();
        screen->addHeadView(nullptr);
        QWidget* head = screen->viewHead();
        QCOMPARE(head->parentWidget(), screen.get());
        QCOMPARE(head->geometry(), QRect(0, 0, 320, height));
        auto* background = head->findChild<ImageView*>();
        QCOMPARE(background->geometry(), QRect(0, 0, 320, height));
        QCOMPARE(background->image().size().height(), qreal(height));
        // A second call reuses the existing head view.
        screen->addHeadView(nullptr);
        QCOMPARE(screen->viewHead(), head);

        screen->setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
            { .title = QStringLiteral("附近"), .tip = QStringLiteral("test_tip.png") });
        // Head buttons sit at height - 36 and are 30 high, e.g. y = 28 in a 64-point head. The
        // badge is a head-view child tagged 5001 for the right button and 5000 for the left.
        QCOMPARE(screen->btnRight()->geometry(), QRect(320 - 50 - 10, height - 36, 50, 30));
        QCOMPARE(View::viewWithTag(screen->viewHead(), 5001), screen->btnRight()->badge());
        screen->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction({ .title = QString(),
            .content = QStringLiteral("test_content.png"),
            .tip = QStringLiteral("test_tip.png") });
        QCOMPARE(screen->btnLeft()->geometry(), QRect(10, height - 36, 40, 30));
        QCOMPARE(View::viewWithTag(screen->viewHead(), 5000), screen->btnLeft()->badge());

        screen->setTitleImageCustomSuperView(QStringLiteral("test_content.png"), nullptr);
        // The 20×20 title picture sits at x = (320 - 20) / 2 = 150. y is 12 in a 44-point head and
        // 32 in a 64-point one.
        QCOMPARE(screen->imgvBg()->geometry(), QRect(150, 12 + height - 44, 20, 20));
        // An empty name removes the title picture.
        screen->setTitleImageCustomSuperView(QString(), nullptr);
        QVERIFY(!screen->imgvBg());
    }

    void headButtonsAreReplaced()
    {
        m_root->loadViewIfNeeded();
        m_root->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
            { .title = QStringLiteral("菜单") });
        QPointer<Button> first = m_root->btnLeft();
        // Setting the left head button again deletes the previous one, so the head view holds
        // exactly one Button.
        m_root->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
            { .title = QStringLiteral("返回") });
        QVERIFY(!first);
        QCOMPARE(m_root->viewHead()->findChildren<Button*>().size(), 1);
        m_root->setLeftButtonNilCustom();
        QVERIFY(!m_root->btnLeft());
        QVERIFY(m_root->viewHead()->findChildren<Button*>().isEmpty());
    }

    void aHeadViewInAnotherViewGoesWithTheScreen()
    {
        QWidget host;
        QPointer<QWidget> head;
        {
            Screen screen;
            screen.loadViewIfNeeded();
            // The head view lives in another widget, yet it is destroyed with the screen.
            screen.addHeadView(&host);
            head = screen.viewHead();
            QCOMPARE(head->parentWidget(), &host);
        }
        QVERIFY(!head);
    }

    void aScreenDestroyedWithARequestInFlightGetsNoReply()
    {
        // The fixture brings its own test environment.
        m_navigation.reset();
        deleteLaterNow();
        m_env.reset();
        LocalServiceFixture fixture;
        // A signed-in session is needed before the engine sends the profile requests.
        fixture.signIn(QStringLiteral("u1"), QStringLiteral("tok"), 1);
        QStringList staying;
        QStringList leaving;
        Screen stayingScreen(&staying);
        auto* leavingScreen = new Screen(&leaving);
        fixture.engine().getUserProfile(&stayingScreen);
        CnAPIRequest* request = fixture.engine().getUserProfile(leavingScreen);
        // The request's delegate is held weakly; deleting the screen clears it.
        QCOMPARE(request->targetDelegate().object(), static_cast<QObject*>(leavingScreen));

        delete leavingScreen;
        QVERIFY(!request->targetDelegate().object());
        // Only the remaining screen gets its one reply, and the engine still empties its request
        // list.
        QTRY_COMPARE_WITH_TIMEOUT(staying.size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.engine().requestArray().isEmpty(), 5000);
        QVERIFY(leaving.isEmpty());
    }
};

QTEST_MAIN(TestBaseViewController)
#include "tst_baseviewcontroller.moc"
