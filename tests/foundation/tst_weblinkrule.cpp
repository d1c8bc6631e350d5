/*
 * Checks WebLinkRule::decisionFor against sample links. http and https links with a host load in
 * the page, and links whose host is itunes.apple.com open outside the app. The other schemes in
 * the table, and web links without a host, are refused. Scheme and host compare
 * case-insensitively.
 */
#include "foundation/WebLinkRule.h"

#include <QTest>

using namespace lantu;

// The rule every in-app web page follows for its links; the pages' own tests show each of them using it.
class TestWebLinkRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linksOpenOnlyOnTheWeb_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<WebLinkRule::Decision>("decision");
        using Decision = WebLinkRule::Decision;
        QTest::newRow("http") << "http://127.0.0.1:8080/taxi/web/p/level.htm?idx=1" << Decision::Load;
        QTest::newRow("https") << "https://example.com/a.htm" << Decision::Load;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << Decision::Load;
        QTest::newRow("app store") << "https://itunes.apple.com/cn/app/id123" << Decision::OpenOutside;
        QTest::newRow("app store, http") << "http://itunes.apple.com/cn/app/id123" << Decision::OpenOutside;
        QTest::newRow("upper-case host") << "https://ITunes.apple.com/" << Decision::OpenOutside;
        // The store test looks at the whole host alone, so itunes in the path or inside another
        // host name still loads.
        QTest::newRow("itunes only in the path") << "https://apps.apple.com/itunes" << Decision::Load;
        QTest::newRow("itunes inside the host") << "https://myitunes.example/" << Decision::Load;
        QTest::newRow("store scheme") << "itms-apps://itunes.apple.com/app/id123" << Decision::Refuse;
        // A scheme other than http or https is refused whatever its host.
        QTest::newRow("ftp to itunes") << "ftp://itunes.example/file" << Decision::Refuse;
        QTest::newRow("file") << "file:///etc/passwd" << Decision::Refuse;
        QTest::newRow("script") << "javascript:alert(1)" << Decision::Refuse;
        QTest::newRow("phone") << "tel:10086" << Decision::Refuse;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << Decision::Refuse;
        // A web scheme is not enough: with no host, as here or in https:example.com, the link is
        // refused.
        QTest::newRow("no host") << "http:///etc/passwd" << Decision::Refuse;
        QTest::newRow("no slashes, no host") << "https:example.com" << Decision::Refuse;
    }

    void linksOpenOnlyOnTheWeb()
    {
        QFETCH(QString, link);
        QFETCH(WebLinkRule::Decision, decision);
        QCOMPARE(WebLinkRule::decisionFor(QUrl(link)), decision);
    }
};

QTEST_GUILESS_MAIN(TestWebLinkRule)
#include "tst_weblinkrule.moc"
