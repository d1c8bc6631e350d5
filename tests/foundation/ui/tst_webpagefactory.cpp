#include "foundation/ui/WebPageFactory.h"
#include "platform/ManualScheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Layer.h"

#include <QFile>
#include <QOpenGLContext>
#include <QPointer>
#include <QTest>
#include <QWidget>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kLoadMs = 60000;

// Whether the web engine's library is mapped into this process.
bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

struct Report
{
    WebPage::LoadStatus status;
    QUrl url;
};

// A manual clock that is the scheduler for as long as it lives, also when a check on the way fails.
struct InstalledClock
{
    InstalledClock() { Scheduler::setInstance(&clock); }
    ~InstalledClock() { Scheduler::setInstance(nullptr); }
    ManualScheduler clock;
};

// A screen's slide, as the custom push adds one to its navigation controller's layer.
const Transition kSlide {
    .type = Transition::Type::MoveIn, .subtype = Transition::Subtype::FromRight, .durationMs = 320
};

} // namespace

// This test links no web engine, as the program: the engine and its OpenGL context come only with the first
// page, which starts the engine once the screen that asked for it has come in, and it then works as a page of
// the linked engine would.
class TestWebPageFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineComesWithTheFirstPage()
    {
        ManualScheduler clock;
        Scheduler::setInstance(&clock);
        QVERIFY(!engineMapped());
        QVERIFY(!QOpenGLContext::globalShareContext());
        QWidget host;
        host.resize(320, 480);
        host.show();
        Layer::of(&host)->addAnimation(kSlide, QStringLiteral("push"));
        std::unique_ptr<WebPage> page = WebPageFactory::create(&host);
        page->widget()->setGeometry(host.rect());
        page->widget()->show();
        QList<Report> reports;
        page->setLoadingChanged([&](WebPage::LoadStatus status, const QUrl& url) { reports.append({ status, url }); });
        const QUrl address(QStringLiteral("data:text/html,<title>lantu</title><p>page</p>"));
        page->load(address);
        // The load is under way at once, in a view of its own, while the engine is still to start.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().status, WebPage::LoadStatus::Started);
        QVERIFY(page->isLoading());
        QCOMPARE(page->url(), address);
        // The engine starts as the screen's slide ends, not before.
        clock.advance(kSlide.durationMs - 1);
        QVERIFY(Layer::transitionOver(page->widget()));
        QVERIFY(page->widget()->findChildren<QWidget*>().isEmpty());
        clock.advance(1);
        Scheduler::setInstance(nullptr);
        QVERIFY(!Layer::transitionOver(page->widget()));
        QVERIFY(engineMapped());
        QWidget* engineView = page->widget()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(engineView && engineView->isVisible());
        QCOMPARE(engineView->geometry(), page->widget()->rect());
        QTRY_VERIFY_WITH_TIMEOUT(
            !reports.isEmpty() && reports.last().status == WebPage::LoadStatus::Succeeded, kLoadMs);
        QCOMPARE(reports.first().status, WebPage::LoadStatus::Started);
        QCOMPARE(page->url(), address);
        QVERIFY(!page->isLoading());
        QVERIFY(!page->canGoBack());
        QVERIFY(engineMapped());
        QVERIFY(QOpenGLContext::globalShareContext());
        QCOMPARE(page->widget()->parentWidget(), &host);

        QVariant title;
        page->runJavaScript(QStringLiteral("document.title"), [&](const QVariant& result) { title = result; });
        QTRY_COMPARE_WITH_TIMEOUT(title.toString(), QStringLiteral("lantu"), kLoadMs);

        const QPointer<QWidget> view = page->widget();
        page.reset();
        QVERIFY(!view);
    }

    // Once the engine runs, a page's engine page comes with it, and its load is under way, and done, while its
    // screen still slides in.
    void laterPagesLoadWhileTheirScreenComesIn()
    {
        QWidget host;
        const std::unique_ptr<WebPage> first = WebPageFactory::create(&host);
        QTRY_VERIFY_WITH_TIMEOUT(first->widget()->findChild<QWidget*>(), kLoadMs);

        // The clock stands still: the screen's slide goes on while the page loads.
        InstalledClock still;
        host.resize(320, 480);
        host.show();
        Layer::of(&host)->addAnimation(kSlide, QStringLiteral("push"));
        still.clock.advance(Animation::kFrameMs);
        std::unique_ptr<WebPage> page = WebPageFactory::create(&host);
        QVERIFY(page->widget()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        QList<Report> reports;
        page->setLoadingChanged([&](WebPage::LoadStatus status, const QUrl& url) { reports.append({ status, url }); });
        const QUrl address(QStringLiteral("data:text/html,<title>later</title><p>page</p>"));
        page->load(address);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().status, WebPage::LoadStatus::Started);
        QTRY_VERIFY_WITH_TIMEOUT(
            reports.last().status == WebPage::LoadStatus::Succeeded && !page->isLoading(), kLoadMs);
        QCOMPARE(page->url(), address);
        QVERIFY(Layer::transitionOver(page->widget()));
    }

    // The decision hears of every main-frame navigation first; one it refuses never shows.
    void decisionHearsNavigations()
    {
        QWidget host;
        QList<QUrl> asked;
        const QUrl refused(QStringLiteral("data:text/html,<title>refused</title>"));
        std::unique_ptr<WebPage> page = WebPageFactory::create(&host, [&](const QUrl& url, bool isMainFrame) {
            if (isMainFrame)
                asked.append(url);
            return url != refused;
        });
        QList<Report> reports;
        page->setLoadingChanged([&](WebPage::LoadStatus status, const QUrl& url) { reports.append({ status, url }); });
        const QUrl accepted(QStringLiteral("data:text/html,<title>accepted</title>"));
        page->load(accepted);
        QTRY_VERIFY_WITH_TIMEOUT(
            !reports.isEmpty() && reports.last().status == WebPage::LoadStatus::Succeeded, kLoadMs);
        page->load(refused);
        QTRY_COMPARE_WITH_TIMEOUT(asked, QList<QUrl>({ accepted, refused }), kLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kLoadMs);
        QCOMPARE(page->url(), accepted);
    }
};

QTEST_MAIN(TestWebPageFactory)
#include "tst_webpagefactory.moc"
