#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"
#include "promo/AdViewController.h"
#include "tests/support/LocalServiceFixture.h"

#include <QTest>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kWaitMs = 60000;

} // namespace

class TestAdViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyWebAddressesArePages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("page");
        QTest::newRow("none") << "" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("messenger") << "weixin://dl/business" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("http") << "http://127.0.0.1/taxi/web/ad/7.htm" << true;
        QTest::newRow("https") << "https://example.test/ad" << true;
    }

    void onlyWebAddressesArePages()
    {
        QFETCH(QString, address);
        QFETCH(bool, page);
        QCOMPARE(AdViewController::isPageAddress(QUrl(address)), page);
        Window window;
        auto* screen = new AdViewController(QString(), QUrl(address));
        window.setRootViewController(new NavigationController(screen));
        window.makeKeyAndVisible();
        QCOMPARE(screen->navigationItem()->title(), QString("岚途推广"));
        QCOMPARE(screen->indicatorView() != nullptr, page);
        if (!page)
            QVERIFY(screen->webPage()->url().isEmpty());
    }

    // The page loads under its title; the spinner turns while the engine starts, and stops when the page is
    // done, also when the load fails. The run's first page waits for its screen to come in before the engine
    // starts; once the engine runs, a page's engine page comes with its screen.
    void loadsThePage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("engineRuns");
        QTest::newRow("served, the run's first page") << "/taxi/web/ad/7.htm" << false;
        QTest::newRow("closed port, the engine running") << "" << true;
    }

    void loadsThePage()
    {
        QFETCH(QString, path);
        QFETCH(bool, engineRuns);
        LocalServiceFixture service;
        const QUrl address = path.isEmpty()
            ? QUrl("http://127.0.0.1:1/")
            : QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service.port()).arg(path));
        Window window;
        auto* screen = new AdViewController(QStringLiteral("新春特惠"), address);
        window.setRootViewController(new NavigationController(screen));
        window.makeKeyAndVisible();
        QCOMPARE(screen->navigationItem()->title(), QString("新春特惠"));
        QCOMPARE(screen->indicatorView()->geometry(), AdViewController::kIndicatorFrame);
        QVERIFY(screen->indicatorView()->isAnimating());
        QCOMPARE(screen->webView()->findChildren<QWidget*>().isEmpty(), !engineRuns);
        service.env().scheduler().advance(0);
        QVERIFY(!screen->webView()->findChildren<QWidget*>().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->indicatorView()->isAnimating(), kWaitMs);
        QCOMPARE(screen->webView()->geometry(), QRect(0, 0, 320, screen->webView()->height()));
    }
};

QTEST_MAIN(TestAdViewController)
#include "tst_adviewcontroller.moc"
