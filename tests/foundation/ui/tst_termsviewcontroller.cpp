/*
 * Drives TermsViewController, a screen that shows a web page, against a local HTTP service whose
 * replies the test scripts and can hold back. The checks cover its title bar, error panel, link
 * routing and back behaviour. init builds a window whose root NavigationController starts at Home,
 * and each case pushes or presents a screen and moves the fixture's scheduler past the screen's
 * transition so the engine page is made. The case then waits on the real web engine within
 * kLoadMs. UrlCatcher takes the listed schemes and records the addresses handed to it, and links
 * are followed by real mouse clicks at centres read from the page by script.
 */
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/AppSettings.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/UrlCatcher.h"

#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kLoadMs = 60000;
// Every scheme the pages use, so that nothing reaches the real opener.
const QStringList kSchemes { "http", "https", "itms-apps", "tel" };

// The screen the pages are pushed from: like the home screen, it shows no navigation bar.
class Home final : public BaseViewController
{
public:
    // Because Home shows no bar, pushedSliding hides the bar before pushing.
    bool showsNavigationBar() const override { return false; }
};

class DelegateRecorder final : public QObject, public TermsViewDelegate
{
    Q_OBJECT
public:
    // Counts goBack calls; the back cases compare this count with 0, 1 or 2.
    void goBack() override { ++goBacks; }
    int goBacks = 0;
};

QString titleShown(BaseViewController* screen)
{
    // The title is read from a Label title view; any other title view reads as empty.
    QWidget* titleView = screen->navigationItem()->titleView();
    auto* label = qobject_cast<Label*>(titleView);
    return label ? label->text() : QString();
}

// The page's engine view, as the web engine module made it; none before the engine's page is made.
QWebEngineView* engineView(TermsViewController* screen)
{
    // The web view can exist before this child does, which is made only with the engine's page.
    return screen->webView() ? screen->webView()->findChild<QWebEngineView*>() : nullptr;
}

Button* retryButton(TermsViewController* screen)
{
    // The first Button in the error panel is the retry button; with no panel there is none.
    return screen->errView() ? screen->errView()->findChild<Button*>() : nullptr;
}

} // namespace

class TestTermsViewController : public QObject
{
    Q_OBJECT

public:
    // The web engine shares its drawing contexts with the application, which must know before it starts.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private:
    std::unique_ptr<LocalServiceFixture> m_fixture;
    std::unique_ptr<Window> m_window;
    // Owned by the window, so these raw pointers are valid only until cleanup resets it.
    NavigationController* m_navigation = nullptr;
    BaseViewController* m_home = nullptr;
    // Clearing in init keeps one case's opened addresses out of the next case.
    UrlCatcher m_opener { kSchemes };

    QString address(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_fixture->port()).arg(path);
    }

    // The home screen hides its bar and opens the page screen with the custom push; the engine's page is made as
    // its transition ends.
    TermsViewController* pushedFromHome(const QString& path, DelegateRecorder* delegate = nullptr)
    {
        TermsViewController* screen = pushedSliding(path, delegate);
        // Advancing one full custom transition ends the slide, and the engine's page is made at
        // that point.
        m_fixture->env().scheduler().advance(BaseViewController::kCustomTransitionMs);
        return screen;
    }

    // As above, with the clock at the start of the screen's transition.
    TermsViewController* pushedSliding(const QString& path, DelegateRecorder* delegate = nullptr)
    {
        // The bar is hidden without animation, so no animation waits on the clock.
        m_navigation->setNavigationBarHiddenAnimated(true, false);
        auto* screen = new TermsViewController;
        // Every pushed screen shares this title string, which the screen shows once its page has
        // loaded.
        screen->setTitleString(QStringLiteral("我的等级"));
        screen->setUrlString(address(path));
        // The delegate may be null.
        screen->setDelegate(delegate);
        m_home->pushViewControllerCustom(screen);
        return screen;
    }

    // The centre of a link, empty while the page has none such: a page whose title is in may still be
    // reading its body. An answer that comes too late goes to a holder the call shares.
    static QVariantList linkCentre(TermsViewController* screen, int index)
    {
        // Shared with the callback, so an answer that arrives after the wait gave up is written
        // into a holder that still exists, not into a finished stack frame.
        const auto answer = std::make_shared<std::optional<QVariant>>();
        engineView(screen)->page()->runJavaScript(
            QStringLiteral(
                "(function() { var link = document.getElementById('link%1'); if (!link) return null;"
                " var r = link.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .arg(index),
            [answer](const QVariant& result) { *answer = result; });
        // On timeout the caller gets an empty list; a null from the script also converts to an
        // empty list.
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, kLoadMs))
            return {};
        return answer->value().toList();
    }

    // A click of the passenger's on a link of the page: the engine keeps in the history only the pages
    // that were left by such a click.
    bool clickLink(TermsViewController* screen, int index)
    {
        QVariantList point;
        // Asks again until the script returns both coordinates, since the link may not be in the
        // page yet.
        if (!QTest::qWaitFor([&] { return (point = linkCentre(screen, index)).size() == 2; }, kLoadMs))
            return false;
        // The engine takes input on its focus proxy; the web view is used when there is none.
        QWidget* surface = engineView(screen)->focusProxy();
        const QPoint position(qRound(point[0].toDouble()), qRound(point[1].toDouble()));
        QTest::mouseClick(surface ? surface : screen->webView(), Qt::LeftButton, {}, position);
        return true;
    }

    // Needs the engine view to exist already.
    static bool loaded(TermsViewController* screen) { return !engineView(screen)->page()->isLoading(); }

    // The requests for one path (the engine asks for more, such as the site's icon).
    qsizetype requestsFor(const QString& path) const
    {
        // Only exact path matches count, so other requests such as the site's icon are left out.
        const QList<ReceivedRequest> received = m_fixture->service().received();
        return std::count_if(
            received.begin(), received.end(), [&](const ReceivedRequest& r) { return r.path == path; });
    }

private Q_SLOTS:
    void init()
    {
        // A fresh fixture, window and navigation stack for each case.
        m_fixture = std::make_unique<LocalServiceFixture>();
        m_window = std::make_unique<Window>();
        m_home = new Home;
        m_navigation = new NavigationController(m_home);
        m_window->setRootViewController(m_navigation);
        m_window->makeKeyAndVisible();
        m_opener.opened.clear();
    }

    void cleanup()
    {
        // The window goes first and its deferred deletions are flushed before the fixture is
        // dropped.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.reset();
    }

    void pageNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        // The name is the last path segment, with the query and fragment dropped even when the
        // query holds a slash.
        QTest::newRow("with query") << "http://h:80/taxi/web/p/level.htm?idx=1&token=t"
                                    << "level.htm";
        QTest::newRow("slash in the query") << "http://h/taxi/web/p/score.htm?back=/taxi/a.htm"
                                            << "score.htm";
        QTest::newRow("fragment") << "http://h/p/active.htm#top"
                                  << "active.htm";
        // An address ending in a slash, or with no path, gives an empty name.
        QTest::newRow("folder") << "http://h/taxi/web/"
                                << "";
        QTest::newRow("host only") << "http://h"
                                   << "";
    }

    void pageNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(TermsViewController::pageNameOfAddress(QUrl(address)), name);
    }

    void defaultPageIsASetting()
    {
        // With no override, the default page is the fixture's /yszc.htm.
        QCOMPARE(TermsViewController::defaultPageAddress(), address("/yszc.htm"));
        AppSettings::setOverride(TermsViewController::kDefaultPageKey, QStringLiteral("https://web.example/yszc.htm"));
        QCOMPARE(TermsViewController::defaultPageAddress(), QStringLiteral("https://web.example/yszc.htm"));
    }

    // The run's first page, so it comes before any other test's: the engine starts with it, as its screen has
    // come in.
    void pageLoadsWithABusyTitleThenItsOwn()
    {
        ScriptedReply held = LocalHttpService::htmlPage(QStringLiteral("我的等级：金卡"), QStringLiteral("积分 1200"));
        // A held reply stays unanswered until releaseHeld, so the screen can be seen mid-load.
        held.hold = true;
        m_fixture->service().setPage(QStringLiteral("/taxi/web/p/level.htm"), held);
        TermsViewController* screen = pushedSliding(QStringLiteral("/taxi/web/p/level.htm?idx=7&token=abc"));
        // On top and busy while it slides in, while the engine has yet to start.
        m_fixture->env().scheduler().advance(BaseViewController::kCustomTransitionMs - 1);
        QCOMPARE(m_navigation->topViewController(), screen);
        QVERIFY(screen->isVisible());
        QCOMPARE(titleShown(screen), QStringLiteral("加载中..."));
        QVERIFY(screen->webPage()->isLoading());
        QVERIFY(!engineView(screen));
        // The last millisecond of the transition makes the engine view.
        m_fixture->env().scheduler().advance(1);
        QVERIFY(engineView(screen));
        // The request reaches the service and is held there, while the title stays busy.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->service().heldCount(), 1, kLoadMs);
        QTRY_COMPARE_WITH_TIMEOUT(titleShown(screen), QStringLiteral("加载中..."), kLoadMs);
        // The query from the screen's address reaches the service intact.
        QCOMPARE(m_fixture->service().received().last().queryValue("token"), QStringLiteral("abc"));

        m_fixture->service().releaseHeld();
        // The engine has the page's own title, while the screen shows the title string given in
        // pushedSliding.
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("我的等级：金卡"), kLoadMs);
        QTRY_COMPARE_WITH_TIMEOUT(titleShown(screen), QStringLiteral("我的等级"), kLoadMs);
        QVERIFY(engineView(screen)->isVisible());
        QVERIFY(!screen->errView());
    }

    void untitledScreenShowsTheAgreementAndDismisses()
    {
        // No title string and no address: the screen loads the default page and shows that page's
        // own title.
        DelegateRecorder delegate;
        auto* screen = new TermsViewController;
        screen->setDelegate(&delegate);
        QPointer<TermsViewController> guard(screen);
        // Presented with animation inside its own NavigationController, so the engine waits for
        // the presentation clock.
        m_home->presentViewControllerAnimatedCompletion(new NavigationController(screen), true);
        QCOMPARE(titleShown(screen), QStringLiteral("加载中..."));
        m_fixture->env().scheduler().advance(ViewController::kPresentationMs);
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("软件许可及服务协议"), kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), kLoadMs);
        // The default page is asked for once.
        QCOMPARE(requestsFor(QStringLiteral("/yszc.htm")), 1);
        // The screen hears of the finished load a moment after the engine.
        QTRY_COMPARE_WITH_TIMEOUT(titleShown(screen), QStringLiteral("软件许可及服务协议"), kLoadMs);
        m_fixture->env().scheduler().advance(ViewController::kPresentationMs);

        BarButtonItem* back = screen->navigationItem()->leftBarButtonItem();
        QVERIFY(back);
        // The left bar item's custom view holds a Button; clicking it dismisses the screen without
        // a goBack call, and the screen is deleted once deferred deletions run.
        QTest::mouseClick(back->customView()->findChild<Button*>(), Qt::LeftButton);
        QVERIFY(!m_home->presentedViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QCOMPARE(delegate.goBacks, 0);
    }

    // Once the engine runs, a page's engine page comes with its screen, and the page is on its way while the
    // screen comes in, busy under its title.
    void aLaterPageLoadsAsItsScreenComesIn()
    {
        TermsViewController* first = pushedFromHome(QStringLiteral("/taxi/web/p/active.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(first), kLoadMs);
        // The first page has no history, so back pops to Home at once.
        first->webViewBack();
        QCOMPARE(m_navigation->topViewController(), m_home);
        // Lets the pop's transition finish before the next push.
        m_fixture->env().scheduler().advance(BaseViewController::kCustomTransitionMs);

        const QString path = QStringLiteral("/taxi/web/p/score.htm");
        ScriptedReply held = LocalHttpService::htmlPage(QStringLiteral("积分"), QStringLiteral("积分 1200"));
        held.hold = true;
        m_fixture->service().setPage(path, held);
        auto* screen = new TermsViewController;
        screen->setTitleString(QStringLiteral("我的积分"));
        screen->setUrlString(address(path));
        m_home->pushViewControllerCustom(screen);
        // Unlike the first push, the engine view exists at once, before any clock advance.
        QVERIFY(engineView(screen));
        QCOMPARE(titleShown(screen), QStringLiteral("加载中..."));
        // The clock stands still: the screen is still coming in.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->service().heldCount(), 1, kLoadMs);
        // Exactly one request has been made while the clock stands still.
        QCOMPARE(requestsFor(path), 1);
        m_fixture->service().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(titleShown(screen), QStringLiteral("我的积分"), kLoadMs);
        // The transition ends after the page has loaded; the engine keeps the page's own title.
        m_fixture->env().scheduler().advance(BaseViewController::kCustomTransitionMs);
        QVERIFY(engineView(screen)->isVisible());
        QCOMPARE(engineView(screen)->title(), QStringLiteral("积分"));
    }

    void failedLoadShowsOnePanelAndRetryRemovesIt()
    {
        const QString path = QStringLiteral("/taxi/web/p/score.htm");
        // A plain 503 reply counts as a failed load.
        m_fixture->service().setPage(path, ScriptedReply::raw("busy", "text/plain", 503));
        TermsViewController* screen = pushedFromHome(path);
        QTRY_VERIFY_WITH_TIMEOUT(screen->errView(), kLoadMs);
        QCOMPARE(titleShown(screen), QStringLiteral("加载失败"));
        QVERIFY(screen->webView()->isHidden());
        // The panel sits at y 75, 320 wide and 138 high.
        QCOMPARE(screen->errView()->geometry(), QRect(0, 75, 320, 138));
        QVERIFY(retryButton(screen));
        QCOMPARE(retryButton(screen)->currentTitle(), QStringLiteral("重新加载"));

        // Failing again keeps the one panel.
        QPointer<QWidget> panel = screen->errView();
        QCOMPARE(requestsFor(path), 1);
        QTest::mouseClick(retryButton(screen), Qt::LeftButton);
        // The retry makes a second request, which fails again.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(path), 2, kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), kLoadMs);
        QCOMPARE(screen->errView(), panel.data());
        // The failed retry adds no second panel or button.
        QCOMPARE(screen->findChildren<Button*>().size(), 1);

        // Now the page answers, and the retry removes the panel.
        m_fixture->service().setPage(path, LocalHttpService::htmlPage(QStringLiteral("积分"), QStringLiteral("100")));
        QTest::mouseClick(retryButton(screen), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->errView(), kLoadMs);
        QVERIFY(panel.isNull());
        QVERIFY(engineView(screen)->isVisible());
        QCOMPARE(engineView(screen)->title(), QStringLiteral("积分"));
        QCOMPARE(titleShown(screen), QStringLiteral("加载失败"));
    }

    void anAddressThatIsNoWebPageShowsTheFailure()
    {
        auto* screen = new TermsViewController;
        screen->setTitleString(QStringLiteral("活动"));
        // A file address fails at once: the panel and the failure title appear before any
        // transition, and the engine never receives the address.
        screen->setUrlString(QStringLiteral("file:///etc/passwd"));
        m_home->pushViewControllerCustom(screen);
        QVERIFY(screen->errView());
        QCOMPARE(titleShown(screen), QStringLiteral("加载失败"));
        m_fixture->env().scheduler().advance(BaseViewController::kCustomTransitionMs);
        QVERIFY(engineView(screen)->url().isEmpty());
    }

    void appStoreLinksGoToTheOpenerAndThePageStays()
    {
        const QString path = QStringLiteral("/taxi/web/p/recommend_app.htm");
        // Links get ids in list order, so index 0 is the store address, 1 the itms-apps link and 2
        // the tel link.
        const QString store = QStringLiteral("https://itunes.apple.com/cn/app/id123456");
        m_fixture->service().setPage(path,
            LocalHttpService::htmlPage(QStringLiteral("推荐应用"), QStringLiteral("应用"),
                { { store, QStringLiteral("下载") },
                    { QStringLiteral("itms-apps://itunes.apple.com/app/id1"), QStringLiteral("商店") },
                    { QStringLiteral("tel:10086"), QStringLiteral("电话") } }));
        TermsViewController* screen = pushedFromHome(path + QStringLiteral("?source=ios"));
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("推荐应用"), kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), kLoadMs);
        const QUrl page = engineView(screen)->url();

        // Of the three links clicked, only the https store address is recorded by the opener; the
        // page keeps its address and gains no history entry.
        QVERIFY(clickLink(screen, 1));
        QVERIFY(clickLink(screen, 2));
        QVERIFY(clickLink(screen, 0));
        QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened, QList<QUrl>({ QUrl(store) }), kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), kLoadMs);
        QCOMPARE(engineView(screen)->url(), page);
        QCOMPARE(engineView(screen)->title(), QStringLiteral("推荐应用"));
        // The screen shows the title string given in pushedSliding.
        QTRY_COMPARE_WITH_TIMEOUT(titleShown(screen), QStringLiteral("我的等级"), kLoadMs);
        QVERIFY(!screen->errView());
        QVERIFY(!engineView(screen)->history()->canGoBack());
        // The page's settings refuse unknown URL schemes.
        QCOMPARE(engineView(screen)->page()->settings()->unknownUrlSchemePolicy(),
            QWebEngineSettings::DisallowUnknownUrlSchemes);
    }

    void backWalksThePagesOpenedThenCloses()
    {
        const QString first = QStringLiteral("/taxi/web/p/level.htm");
        // The level page links to rules.htm relative to itself, and rules links back to
        // level.htm?idx=7.
        m_fixture->service().setPage(first,
            LocalHttpService::htmlPage(QStringLiteral("等级"), QStringLiteral("说明"),
                { { QStringLiteral("rules.htm"), QStringLiteral("规则") } }));
        m_fixture->service().setPage(QStringLiteral("/taxi/web/p/rules.htm"),
            LocalHttpService::htmlPage(QStringLiteral("规则"), QStringLiteral("规则"),
                { { QStringLiteral("level.htm?idx=7"), QStringLiteral("返回等级") } }));
        DelegateRecorder delegate;
        TermsViewController* screen = pushedFromHome(first + QStringLiteral("?idx=7&token=abc"), &delegate);
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("等级"), kLoadMs);
        // A click on a link makes a history entry, which back walks below.
        QVERIFY(clickLink(screen, 0));
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("规则"), kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), kLoadMs);

        // A page the first address does not name: back to the page before it.
        screen->webViewBack();
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("等级"), kLoadMs);
        QCOMPARE(m_navigation->topViewController(), screen);
        // Walking back to an earlier page reports no goBack.
        QCOMPARE(delegate.goBacks, 0);

        // The first page again, reached by a link: back closes although the history goes further.
        QVERIFY(clickLink(screen, 0));
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("规则"), kLoadMs);
        QVERIFY(clickLink(screen, 0));
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("等级"), kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), kLoadMs);
        // The history could still go back, yet back closes the screen further down.
        QVERIFY(engineView(screen)->history()->canGoBack());

        // No way back while work is in progress.
        ProgressHudAdditions::showHUDAddedToWithTextAnimated(screen, QStringLiteral("正在提交"), false);
        screen->webViewBack();
        QCOMPARE(delegate.goBacks, 0);
        QCOMPARE(m_navigation->topViewController(), screen);
        ProgressHud::hideHUDForViewAnimated(screen, false);

        // With the HUD gone, back reports goBack once, pops to Home, and leaves the bar hidden as
        // Home wants.
        screen->webViewBack();
        QCOMPARE(delegate.goBacks, 1);
        QCOMPARE(m_navigation->topViewController(), m_home);
        QVERIFY(m_navigation->isNavigationBarHidden());
    }

    void backWithoutWalkingClosesAtOnce()
    {
        m_fixture->service().setPage(QStringLiteral("/taxi/web/p/active.htm"),
            LocalHttpService::htmlPage(QStringLiteral("活动"), QStringLiteral("活动"),
                { { QStringLiteral("other.htm"), QStringLiteral("更多") } }));
        DelegateRecorder delegate;
        TermsViewController* screen = pushedFromHome(QStringLiteral("/taxi/web/p/active.htm"), &delegate);
        // With this off, back closes the screen instead of walking the history.
        screen->setIsGoBack(false);
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("活动"), kLoadMs);
        QVERIFY(clickLink(screen, 0));
        // Waiting for the engine title "other.htm" confirms that the link was followed.
        QTRY_COMPARE_WITH_TIMEOUT(engineView(screen)->title(), QStringLiteral("other.htm"), kLoadMs);
        // With skip type 1, back reports goBack but leaves the screen on top; with kSkipTypeCustom
        // it also pops to Home.
        screen->setSkipType(1);
        screen->webViewBack();
        QCOMPARE(delegate.goBacks, 1);
        QCOMPARE(m_navigation->topViewController(), screen);
        screen->setSkipType(BaseViewController::kSkipTypeCustom);
        screen->webViewBack();
        QCOMPARE(delegate.goBacks, 2);
        QCOMPARE(m_navigation->topViewController(), m_home);
    }
};

// QTEST_MAIN also calls initMain before the application is made.
QTEST_MAIN(TestTermsViewController)
#include "tst_termsviewcontroller.moc"
