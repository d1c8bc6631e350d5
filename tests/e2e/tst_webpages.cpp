#include "app/AppDelegate.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/views/Layer.h"
#include "tests/e2e/JourneyFixture.h"
#include "tests/support/ScriptedDesktop.h"
#include "tools/localservice/ReceivedRequest.h"

#include <QPointer>

using namespace lantu;

namespace {

// How long a step waits in real time for a process it started to end: a bound for a loaded machine.
constexpr int kProcessBoundMs = 30000;

} // namespace

// The web pages a passenger opens from the home screen's menus: one the app shows in its own screen while the
// web engine starts, and one handed to the desktop's browser, which fails.
class TestWebPages : public JourneyFixture
{
    Q_OBJECT

private Q_SLOTS:
    // "给我们评分" where the desktop's browser fails (BROWSER=/bin/false): the desktop's opener takes the review page
    // of the service the app talks to and ends with a failure, and a toast tells the passenger that the page did
    // not open. The clock stands still until then, so the opener's answer is its exit status, not its time bound.
    void aPageTheDesktopCannotOpen()
    {
        STEP(homeWithoutBar(), "the home screen");
        ScriptedDesktop desktop(QByteArray("exit 1"));
        m_user.clickAt(m_program->delegate().window(), kLeftTitleButton);
        STEP(m_user.waitFor(QStringLiteral("给我们评分")), "the left menu");
        m_user.wait(1000);
        STEP(m_user.click(QStringLiteral("给我们评分")), "给我们评分");
        QPointer<QWidget> told;
        STEP(m_user.waitWithoutTime(
                 [this, &told] { return (told = m_user.find(QString::fromUtf8(AppDelegate::kPageNotOpenedText))); },
                 kProcessBoundMs),
            "the desktop's opener fails");
        STEP(desktop.handed()
                == QStringList { QStringLiteral("http://127.0.0.1:%1/taxi/web/p/review.htm").arg(m_service.port()) },
            "the service's review page was handed to the desktop's opener");
        STEP(m_user.waitUntil([told] { return told && UserAtWindow::isDrawnOnTop(told); }),
            "the passenger is told the page did not open");
        m_user.wait(int(CnToastView::kFadeInMs));
        UserAtWindow::snapshot(shots(), QStringLiteral("page-not-opened"));
        STEP(homeWithoutBar(), "home, its menu closed");
    }

    // "应用推荐" from the title's right menu: its screen slides in at once, busy under its title, while the web
    // engine has yet to start; the engine starts as the slide ends, and its page loads the page.
    void aWebPageShowsAtOnceWhileTheEngineStarts()
    {
        STEP(homeWithoutBar(), "the home screen");
        m_user.clickAt(m_program->delegate().window(), kRightTitleButton);
        STEP(m_user.waitFor(QStringLiteral("应用推荐")), "the right menu");
        m_user.wait(1000);
        STEP(m_user.click(QStringLiteral("应用推荐")), "应用推荐");
        STEP(m_user.waitUntil([this] { return screen<TermsViewController>(); }), "the page's screen is pushed");
        TermsViewController* page = screen<TermsViewController>();
        int slidingFrames = 0;
        bool busyWhileSliding = true;
        bool engineWhileSliding = false;
        STEP(m_user.waitUntil([&] {
            if (!Layer::transitionOver(page->webView()))
                return true;
            ++slidingFrames;
            busyWhileSliding = busyWhileSliding && m_user.find(QStringLiteral("加载中..."));
            engineWhileSliding = engineWhileSliding || !page->webView()->findChildren<QWidget*>().isEmpty();
            return false;
        }),
            "the page's screen slides in");
        STEP(slidingFrames > 0 && busyWhileSliding && !engineWhileSliding,
            "busy under the bar as it slides in, while the engine's page is still to come");
        STEP(UserAtWindow::isShown(page) && !page->webView()->findChildren<QWidget*>().isEmpty(),
            "the engine's page comes as the slide ends");
        const QString path = QStringLiteral("/taxi/web/p/recommend_app.htm");
        STEP(m_user.waitWithoutTime(
                 [&] {
                     const QList<ReceivedRequest> received = m_service.service().received();
                     return !page->webPage()->isLoading()
                         && UserAtWindow::isShown(m_user.find(QStringLiteral("应用推荐")))
                         && std::any_of(received.cbegin(), received.cend(),
                             [&](const ReceivedRequest& request) { return request.path == path; });
                 },
                 60000),
            "the page loads under its title");
        STEP(!page->webView()->findChildren<QWidget*>().isEmpty() && !page->errView(), "in the engine's page");
        STEP(m_user.click(QStringLiteral("返回")), "the page's 返回");
        STEP(homeWithoutBar(), "home, without a bar");
    }
};

QTEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
