#include "app/AliLoginWebViewController.h"
#include "app/AppNotifications.h"
#include "app/NewLoginViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/UrlCatcher.h"
#include "tests/support/WindowClick.h"

#include <QTest>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kLoadMs = 60000;

class Recorder final : public QObject, public AliLoginWebViewControllerDelegate
{
public:
    void aliLoginSuccessWithToken(const QString& userId, const QString& token) override
    {
        calls.append(userId + QLatin1Char('/') + token);
    }
    QStringList calls;
};

// Every scheme the pages hand to the desktop.
const QStringList kHandedSchemes { "http", "https", "file", "alipays", "mailto", "tel" };
const QString kStoreSentinel = QStringLiteral("https://itunes.apple.com/cn/app/id1");

struct Fixture
{
    LocalServiceFixture service;
    Window window;
    QPointer<ViewController> root;
    QPointer<NavigationController> navigation;
    QObject observer;
    QStringList posted;

    Fixture()
    {
        service.env().loginInfo().load();
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kLoginOk, [this](const Notification& n) { posted.append(n.name); });
        root = new ViewController;
        navigation = new NavigationController(root);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }

    QString address(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(service.port()).arg(path);
    }
    bool answered() { return service.engine().requestArray().isEmpty(); }
    void setPage(const QString& path, const QString& body)
    {
        service.service().setPage(path, ScriptedReply::raw(body.toUtf8(), "text/html; charset=utf-8"));
    }

    AliLoginWebViewController* push(const QString& path, AliLoginWebViewControllerDelegate* delegate)
    {
        auto* page = new AliLoginWebViewController;
        page->setDelegate(delegate);
        page->setUrlString(address(path));
        page->setReturnUrl(address(QStringLiteral("/wallet/return.htm")));
        navigation->pushViewControllerAnimated(page, false);
        service.env().scheduler().advance(0);
        return page;
    }

    // A NewLoginViewController presented as its openers do, on top of the navigation.
    NewLoginViewController* presentSignIn()
    {
        auto* login = new NewLoginViewController;
        navigation->presentViewControllerAnimatedCompletion(new NavigationController(login), false);
        return login;
    }
};

// The page shows the path, loaded, without the error panel.
bool loadedWithoutError(AliLoginWebViewController* page, const QString& path)
{
    WebPage* view = page->webPage();
    return view && view->url().path() == path && !view->isLoading() && !page->errView();
}

// Runs a script in the page and waits for its answer.
QVariant evaluate(WebPage* view, const QString& script)
{
    QVariant answer;
    bool done = false;
    view->runJavaScript(script, [&](const QVariant& result) {
        answer = result;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kLoadMs))
        return {};
    return answer;
}

// The page has drawn two frames since it was asked: the engine routes a click by what it last drew, and on a busy
// machine a click that comes before the loaded page's first frame finds nothing to reach.
bool drawn(WebPage* view)
{
    evaluate(view,
        QStringLiteral("window.drawnFrames = 0;"
                       " requestAnimationFrame(() => requestAnimationFrame(() => ++window.drawnFrames)); 0"));
    return QTest::qWaitFor(
        [view] { return evaluate(view, QStringLiteral("window.drawnFrames")).toInt() > 0; }, kLoadMs);
}

// A passenger's click on the link with the id, sent to the window at the link's place in the page, once the page
// is drawn.
bool clickLink(WebPage* view, const QString& id)
{
    if (!drawn(view))
        return false;
    const QVariantList centre = evaluate(view,
        QStringLiteral("(function() { var r = document.getElementById('%1').getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            .arg(id))
                                    .toList();
    QWidget* surface = view->widget()->focusProxy();
    if (centre.size() != 2 || !surface)
        return false;
    clickInWindow(surface, QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble())));
    return true;
}

// Through the gateway page to the return page: the sign-in page reads it and closes, and the sign-in screen
// checks the values a second later.
bool passGateway(Fixture& f, NewLoginViewController* login)
{
    login->buttonPressed(login->btnAliQuickLogin());
    if (!QTest::qWaitFor(
            [&] {
                return qobject_cast<AliLoginWebViewController*>(login->navigationController()->topViewController());
            },
            kLoadMs))
        return false;
    auto* page = qobject_cast<AliLoginWebViewController*>(login->navigationController()->topViewController());
    f.service.env().scheduler().advance(NavigationController::kTransitionMs);
    if (!QTest::qWaitFor([&] { return loadedWithoutError(page, QStringLiteral("/wallet/gateway.do")); }, kLoadMs))
        return false;
    if (evaluate(page->webPage(), QStringLiteral("document.getElementById('link0').textContent")).toString()
        != QStringLiteral("确认授权并登录"))
        return false;
    evaluate(page->webPage(), QStringLiteral("document.getElementById('link0').click(); true"));
    if (!QTest::qWaitFor([&] { return login->navigationController()->topViewController() == login; }, kLoadMs))
        return false;
    f.service.env().scheduler().advance(NewLoginViewController::kVerifyDelayMs);
    return QTest::qWaitFor([&] { return f.answered(); }, kLoadMs);
}

} // namespace

class TestAliLoginWebViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_opener.opened.clear(); }

    void linksFollowTheWebPagesRule_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("handedOut");
        QTest::newRow("web page") << "/wallet/next.htm" << true << false;
        QTest::newRow("return page") << "/wallet/return.htm" << true << false;
        QTest::newRow("app store") << "https://itunes.apple.com/cn/app/id123" << false << true;
        QTest::newRow("wallet app") << "alipays://platformapi/startapp?appId=20000067" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("mail") << "mailto:pay@example.com" << false << false;
        QTest::newRow("phone") << "tel:10086" << false << false;
    }

    // The gateway's links follow the web pages' rule: web pages load (the return page among them), App Store
    // links go to the desktop's opener, and nothing else leaves the page or reaches the desktop.
    void linksFollowTheWebPagesRule()
    {
        QFETCH(QString, link);
        QFETCH(bool, loads);
        QFETCH(bool, handedOut);
        Fixture f;
        const QString target = link.startsWith(QLatin1Char('/')) ? f.address(link) : link;
        f.setPage(QStringLiteral("/wallet/next.htm"), QStringLiteral("<p>下一步</p>"));
        f.setPage(QStringLiteral("/wallet/return.htm"), QStringLiteral("<p>login_token=half;</p>"));
        f.service.service().setPage(QStringLiteral("/wallet/gateway.do"),
            LocalHttpService::htmlPage(QStringLiteral("网关"), QStringLiteral("登录"),
                { { target, QStringLiteral("链接") }, { kStoreSentinel, QStringLiteral("商店") } }));
        AliLoginWebViewController* page = f.push(QStringLiteral("/wallet/gateway.do"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(loadedWithoutError(page, QStringLiteral("/wallet/gateway.do")), kLoadMs);
        f.service.env().scheduler().advance(ProgressHud::kFadeMs);
        evaluate(page->webPage(),
            QStringLiteral("window.clicks = 0; document.addEventListener('click', () => ++window.clicks, true); 0"));

        QVERIFY(clickLink(page->webPage(), QStringLiteral("link0")));
        if (loads) {
            QTRY_VERIFY_WITH_TIMEOUT(loadedWithoutError(page, QUrl(target).path()), kLoadMs);
            QCOMPARE(m_opener.opened, QList<QUrl>());
            return;
        }
        // The store link is handed out after the link under test; once it arrives, the first one is decided.
        // Each click reaches the page before the next is made, so that the engine does not merge the two.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page->webPage(), QStringLiteral("window.clicks")).toInt(), 1, kLoadMs);
        QVERIFY(clickLink(page->webPage(), QStringLiteral("link1")));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page->webPage(), QStringLiteral("window.clicks")).toInt(), 2, kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_opener.opened.contains(QUrl(kStoreSentinel)), kLoadMs);
        QCOMPARE(m_opener.opened,
            handedOut ? QList<QUrl>({ QUrl(target), QUrl(kStoreSentinel) }) : QList<QUrl>({ QUrl(kStoreSentinel) }));
        QVERIFY(loadedWithoutError(page, QStringLiteral("/wallet/gateway.do")));
    }

    // The gateway accepts its page only with its escaped fields; the wallet account then binds a number by
    // SMS, and the next web sign-in signs that passenger in at once.
    void webSignInThroughTheLocalGateway()
    {
        Fixture f;
        NewLoginViewController* login = f.presentSignIn();
        QVERIFY(passGateway(f, login));
        const QVariantMap check
            = f.service.service().receivedCommand(ServiceCommand::VerifyAliQuickLogin).value(0).params;
        QCOMPARE(check.value("userid").toString(), SignInService::kWalletUserId);
        QCOMPARE(login->aliUid(), SignInService::kWalletUserId);
        QVERIFY(login->btnAliQuickLogin()->isHidden());
        QCOMPARE(login->fillName(), f.service.service().signIn().walletUserName());
        AlertView::visibleAlerts().last()->dismissWithClickedButtonIndexAnimated(0, false);

        login->numberTextField()->setText(QStringLiteral("13800138000"));
        login->buttonPressed(login->getVerifyButton());
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kLoadMs);
        login->tfVerify()->setText(f.service.service().signIn().pendingCode(QStringLiteral("86#13800138000")));
        login->buttonPressed(login->loginButton());
        QTRY_COMPARE_WITH_TIMEOUT(f.posted.size(), 1, kLoadMs);
        QCOMPARE(f.service.env().loginInfo().personInfo()->value("name").toString(),
            f.service.service().signIn().walletUserName());
        f.service.env().scheduler().advance(ViewController::kPresentationMs);

        NewLoginViewController* again = f.presentSignIn();
        QVERIFY(passGateway(f, again));
        QCOMPARE(f.posted.size(), 2);
        QCOMPARE(f.service.env().loginInfo().mobile(), QStringLiteral("13800138000"));
    }

    // Only the page at the return address is read, and only one with both values closes.
    void onlyTheReturnPageIsRead()
    {
        Fixture f;
        f.setPage(QStringLiteral("/other.htm"), QStringLiteral("<p>login_token=elsewhere;user_id=1;</p>"));
        f.setPage(QStringLiteral("/wallet/return.htm"), QStringLiteral("<p>login_token=half;</p>"));
        f.setPage(QStringLiteral("/wallet/return.htm/done"), QStringLiteral("<p>login_token=tk;user_id=2088;</p>"));
        Recorder recorder;
        AliLoginWebViewController* page = f.push(QStringLiteral("/other.htm"), &recorder);
        QTRY_VERIFY_WITH_TIMEOUT(loadedWithoutError(page, QStringLiteral("/other.htm")), kLoadMs);
        page->webPage()->load(QUrl(f.address(QStringLiteral("/wallet/return.htm"))));
        QTRY_VERIFY_WITH_TIMEOUT(loadedWithoutError(page, QStringLiteral("/wallet/return.htm")), kLoadMs);
        page->webPage()->load(QUrl(f.address(QStringLiteral("/wallet/return.htm/done"))));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls.size(), 1, kLoadMs);
        QCOMPARE(recorder.calls, QStringList { QStringLiteral("2088/tk") });
        QCOMPARE(f.navigation->topViewController(), f.root.data());
    }

    void closesWithoutADelegate()
    {
        Fixture f;
        f.setPage(QStringLiteral("/wallet/return.htm"), QStringLiteral("<p>login_token=tk;user_id=2088;</p>"));
        f.push(QStringLiteral("/wallet/return.htm"), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(f.navigation->topViewController(), f.root.data(), kLoadMs);
    }

    // A failed load shows the error panel; its button loads the first page again, not the one that failed.
    void failureAndRetry()
    {
        Fixture f;
        f.setPage(QStringLiteral("/wallet/gateway.do"), QStringLiteral("<p>网关</p>"));
        f.service.service().setPage(QStringLiteral("/wallet/busy.htm"), ScriptedReply::raw("busy", "text/plain", 503));
        AliLoginWebViewController* page = f.push(QStringLiteral("/wallet/gateway.do"), nullptr);
        QCOMPARE(page->navigationItem()->title(), QStringLiteral("支付宝登录"));
        QTRY_VERIFY_WITH_TIMEOUT(loadedWithoutError(page, QStringLiteral("/wallet/gateway.do")), kLoadMs);
        page->webPage()->load(QUrl(f.address(QStringLiteral("/wallet/busy.htm"))));
        QTRY_VERIFY_WITH_TIMEOUT(page->errView(), kLoadMs);
        QVERIFY(page->myWebView()->isHidden());
        f.service.env().scheduler().advance(ProgressHud::kFadeMs);
        QVERIFY(!ProgressHud::HUDForView(page));

        QTest::mouseClick(page->errView()->findChild<Button*>(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loadedWithoutError(page, QStringLiteral("/wallet/gateway.do")), kLoadMs);
        QVERIFY(!page->myWebView()->isHidden());
    }

private:
    UrlCatcher m_opener { kHandedSchemes };
};

QTEST_MAIN(TestAliLoginWebViewController)
#include "tst_aliloginwebviewcontroller.moc"
