/*
 * Checks how UrlQuery::queryParams splits a URL's query into a name-to-value map. Values are
 * percent-decoded as UTF-8 but names are not, and each piece splits at its first '='. A URL
 * without a query gives no map at all.
 */
#include "foundation/UrlQuery.h"

#include <QTest>

using namespace lantu;

class TestUrlQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryParams_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("params");

        QTest::newRow("escapes as UTF-8")
            << "QeltAliPay://result?a=1&b=%E4%B8%AD" << QVariantMap { { "a", "1" }, { "b", QString::fromUtf8("中") } };
        QTest::newRow("value with = kept whole") << "x://h?a=1=2" << QVariantMap { { "a", "1=2" } };
        QTest::newRow("Base64 padding survives")
            << "x://h?sign=QUI=&memo=QQ==" << QVariantMap { { "sign", "QUI=" }, { "memo", "QQ==" } };
        QTest::newRow("escaped & and = stay inside the value")
            << "x://h?r=a%26b%3Dc&s=2" << QVariantMap { { "r", "a&b=c" }, { "s", "2" } };
        // Only %2B becomes '+'; a literal '+' is not read as a space.
        QTest::newRow("plus stays plus") << "x://h?q=a+b%2Bc" << QVariantMap { { "q", "a+b+c" } };
        // A piece without '=' is dropped, and so is one whose value is not valid UTF-8 (row
        // below), without failing the whole parse.
        QTest::newRow("piece without = skipped") << "x://h?flag&a=1" << QVariantMap { { "a", "1" } };
        QTest::newRow("empty value") << "x://h?a=&b=2" << QVariantMap { { "a", "" }, { "b", "2" } };
        QTest::newRow("later piece replaces earlier") << "x://h?a=1&a=2" << QVariantMap { { "a", "2" } };
        QTest::newRow("names keep their escapes") << "x://h?a%20b=1" << QVariantMap { { "a%20b", "1" } };
        QTest::newRow("bytes that are not UTF-8 leave the name out")
            << "x://h?a=%FF%FE&b=2" << QVariantMap { { "b", "2" } };
        // A '?' with nothing after it gives an empty map, while no '?' at all gives none.
        QTest::newRow("empty query") << "x://h?" << QVariantMap();
    }

    void queryParams()
    {
        QFETCH(QString, url);
        QFETCH(QVariantMap, params);
        const std::optional<QVariantMap> parsed = UrlQuery::queryParams(QUrl(url));
        QVERIFY(parsed);
        QCOMPARE(*parsed, params);
    }

    void aUrlWithoutQueryGivesNothing()
    {
        QVERIFY(!UrlQuery::queryParams(QUrl("QeltAliLogin://result")));
        QVERIFY(!UrlQuery::queryParams(QUrl()));
    }
};

QTEST_GUILESS_MAIN(TestUrlQuery)
#include "tst_urlquery.moc"
