/*
 * Checks Base64::decodeBase64WithString against the standard Base64 alphabet through two
 * data-driven pairs. decodes_data feeds texts that must yield exact bytes, and refuses_data feeds
 * texts for which the decoder must return an empty optional. The rows pin down three things: which
 * whitespace is skipped, that padding is optional, and that any other alphabet is refused.
 */
#include "foundation/Base64.h"

#include <QTest>

using namespace lantu;

class TestBase64 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("coordinate") << "MzAuMjU5" << QByteArray("30.259");
        QTest::newRow("line break inside") << "MzAu\nMjU5" << QByteArray("30.259");
        // Space, tab, carriage return, line feed and form feed are all skipped anywhere in the
        // text; vertical tab is not, as the last refused row shows.
        QTest::newRow("every skipped space") << " Mz\tAu\r\nMj\fU5 " << QByteArray("30.259");
        QTest::newRow("two padding") << "QQ==" << QByteArray("A");
        QTest::newRow("one padding") << "QUI=" << QByteArray("AB");
        QTest::newRow("unpadded tail of two") << "QQ" << QByteArray("A");
        QTest::newRow("unpadded tail of three") << "QUI" << QByteArray("AB");
        // Five characters leave one over after a group of four, and a single character carries
        // only six bits, less than a byte, so it adds nothing to the result.
        QTest::newRow("lone tail character dropped") << "QUJDR" << QByteArray("ABC");
        // + and / are the last two alphabet values, 62 and 63, so every decoded bit but two is
        // set.
        QTest::newRow("whole alphabet") << "+/+/" << QByteArray("\xfb\xff\xbf");
        QTest::newRow("empty") << "" << QByteArray("");
    }

    void decodes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> decoded = Base64::decodeBase64WithString(text);
        QVERIFY(decoded);
        QCOMPARE(*decoded, bytes);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("character outside the alphabet") << "Q*==";
        QTest::newRow("URL-safe alphabet") << "QQ-_";
        QTest::newRow("= as second character of a group") << "Q===";
        QTest::newRow("= second in a later group") << "QUJDR=Q=";
        QTest::newRow("not ASCII") << QString::fromUtf8("QUI中");
        QTest::newRow("vertical tab is not skipped") << "QQ\v==";
    }

    void refuses()
    {
        QFETCH(QString, text);
        QVERIFY(!Base64::decodeBase64WithString(text));
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
