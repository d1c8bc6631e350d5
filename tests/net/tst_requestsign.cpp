/*
 * Checks the request signer against fixed vectors and against the shape of fresh signatures.
 * hashStringPoly folds bytes into a 32-bit polynomial hash. makeRequestSign puts a hex MD5 of the
 * text and nonce first, then further hex parts, one of which the row names call a XOR part. Called
 * with text alone, makeRequestSign must give a different signature on each call, so for that case
 * only the layout and the spread are checked. makeRandomDigits is checked for eight-digit output.
 */
#include "foundation/net/RequestSign.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <limits>

using namespace lantu;

// Expected values were computed with an independent implementation (Python's hashlib and zlib).
class TestRequestSign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stringHash_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint32>("multiplier");
        QTest::addColumn<qint32>("expected");

        QTest::newRow("empty") << QByteArray() << 131 << 0;
        QTest::newRow("one byte") << QByteArray("a") << 131 << 97;
        // Each step multiplies the running value by the multiplier and adds the next byte: 'a'
        // gives 97, then 97 × 131 + 98 = 12805 for "ab".
        QTest::newRow("two bytes") << QByteArray("ab") << 131 << 12805;
        // Bytes are read as signed chars, so 0xff adds -1 to the starting 0.
        QTest::newRow("0xff counts as -1") << QByteArray("\xff") << 131 << -1;
        QTest::newRow("utf-8 bytes counted signed") << QByteArray("你好") << 131 << -661869230;
        QTest::newRow("other multiplier") << QByteArray("你好") << 31 << -866380906;
        // Only the first byte counts, as -128, and it is multiplied by 256 three more times: -128
        // × 2^24 = -2^31, the lowest qint32, so the row checks that overflow wraps.
        QTest::newRow("wraps to the smallest value")
            << QByteArray("\x80\x00\x00\x00", 4) << 256 << std::numeric_limits<qint32>::min();
    }

    void stringHash()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint32, multiplier);
        QFETCH(qint32, expected);
        QCOMPARE(hashStringPoly(text, multiplier), expected);
    }

    void signatureVectors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<qint32>("multiplier");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("command without parameters")
            << QByteArray(R"({"cmd":10031})") << QByteArray("12345678") << 131
            << QByteArray("2f405573bb2daf038792e6809eeb4fe90828e3f88b5084e0cb08");
        QTest::newRow("bytes above 0x7f")
            << QByteArray(R"({"cmd":30008,"request":{"msg":"你好"}})") << QByteArray("00000042") << 131
            << QByteArray("4354008f562b51f92c8c23fe240a9857087b3fa703cb4e738508");
        // With empty text the MD5 covers the nonce alone, as the prefix check in signatureVectors
        // confirms.
        QTest::newRow("empty text signs the nonce itself")
            << QByteArray() << QByteArray("87654321") << 131
            << QByteArray("5e8667a439c68f5145dd2fcbecf02209075397fb1b56e5e5e08");
        // Reuses the -2^31 hash from the stringHash rows so that the part the row name calls the
        // XOR part comes out negative.
        QTest::newRow("hash of the smallest value makes a negative XOR part") << QByteArray("\x80\x00\x00\x00",
            4) << QByteArray("12345678") << 256 << QByteArray("a0a42012b0778fab64d94197eaf35c9e0880bc614ef876127c08");
        QTest::newRow("a one-digit XOR part") << QByteArray() << QByteArray("00000005") << 131
                                              << QByteArray("d438e94a39b7f7986e0cefb826801769015346d606e08");
    }

    void signatureVectors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, nonce);
        QFETCH(qint32, multiplier);
        QFETCH(QByteArray, expected);
        const QByteArray sign = makeRequestSign(text, nonce, multiplier);
        QCOMPARE(sign, expected);
        // Whatever follows, the first 32 characters must be the hex MD5 of the text with the nonce
        // appended, in that order.
        QCOMPARE(sign.left(32), QCryptographicHash::hash(QByteArray(text + nonce), QCryptographicHash::Md5).toHex());
    }

    void oneDigitXorPartReadsWithItsLength()
    {
        const QByteArray sign = makeRequestSign(QByteArray(), "00000005", 131);
        // After the 32-character MD5 comes a two-digit length, here 01, then the one-character
        // part 5; the length is what lets a reader find where that part ends.
        QCOMPARE(sign.mid(32, 3), QByteArray("015"));
        QVERIFY(sign.size() >= 38 && sign.size() <= 52);
    }

    void freshSignaturesHaveTheLayoutAndDiffer()
    {
        // 32 hex digits of MD5, then a length from 01 to 08, a hex part, and a closing 0 with a
        // digit from 1 to 8.
        const QRegularExpression layout(QStringLiteral("^[0-9a-f]{32}0[1-8][0-9a-f]+0[1-8]$"));
        QSet<QByteArray> seen;
        for (int i = 0; i < 20; ++i) {
            // No nonce is passed, so repeated calls on the same text are expected to differ.
            const QByteArray sign = makeRequestSign(R"({"cmd":1})");
            QVERIFY2(layout.match(QString::fromLatin1(sign)).hasMatch(), sign.constData());
            seen.insert(sign);
        }
        // The nonce no longer follows the clock, so signatures made in the same second differ.
        QVERIFY(seen.size() > 15);
    }

    void nonceIsEightDigits()
    {
        // Fifty draws give several chances to catch a short nonce or one with a non-digit
        // character.
        for (int i = 0; i < 50; ++i) {
            const QByteArray digits = makeRandomDigits();
            QCOMPARE(digits.size(), 8);
            for (const char c : digits)
                QVERIFY(c >= '0' && c <= '9');
        }
    }
};

QTEST_GUILESS_MAIN(TestRequestSign)
#include "tst_requestsign.moc"
