/*
 * Checks the home screen's pure layout and mode rules with Qt's data-driven tests: each _data slot
 * builds a table of rows, and its matching slot fetches one row at a time and compares the rule's
 * result with the expected value. The rules covered are the minimum number of history rows for a
 * screen height and system version, the order mode chosen from a stored value, the width at which
 * the edit button hides, and the sizes inside the address tooltip.
 */
#include "ride/AddressTooltipGeometry.h"
#include "ride/HomeScreenRules.h"

#include <QTest>

using namespace lantu;

class TestHomeScreenRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minHistoryItemNum_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("version");
        QTest::addColumn<int>("rows");
        // At height 480, version 5.1 gives 4 rows while 6.0 and 12.0 give 5; at 568 the version
        // makes no difference and both rows expect 7.
        QTest::newRow("480, version 5") << 480 << 5.1 << 4;
        QTest::newRow("480, version 6") << 480 << 6.0 << 5;
        QTest::newRow("480, version 12") << 480 << 12.0 << 5;
        QTest::newRow("568, version 5") << 568 << 5.0 << 7;
        QTest::newRow("568, version 12") << 568 << 12.0 << 7;
    }

    void minHistoryItemNum()
    {
        QFETCH(int, height);
        QFETCH(double, version);
        QFETCH(int, rows);
        QCOMPARE(HomeScreenRules::minHistoryItemNum(height, version), rows);
    }

    void initialOrderMode_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("voiceAllowed");
        QTest::addColumn<int>("mode");
        // Only a stored 2 with voice allowed yields mode 2; zero, 1, 3, a negative value and a
        // disallowed voice all fall back to 1.
        QTest::newRow("nothing stored") << qint64(0) << true << 1;
        QTest::newRow("text") << qint64(1) << true << 1;
        QTest::newRow("voice") << qint64(2) << true << 2;
        QTest::newRow("3") << qint64(3) << true << 1;
        QTest::newRow("negative") << qint64(-2) << true << 1;
        QTest::newRow("voice, not allowed") << qint64(2) << false << 1;
    }

    void initialOrderMode()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, voiceAllowed);
        QFETCH(int, mode);
        QCOMPARE(HomeScreenRules::initialOrderMode(stored, voiceAllowed), mode);
    }

    void editButtonGivesWayAbove160Points()
    {
        // The boundary is inclusive: exactly 160 still shows the button, and half a point more
        // hides it.
        QVERIFY(HomeScreenRules::showsEditButton(160));
        QVERIFY(!HomeScreenRules::showsEditButton(160.5));
    }

    // The arrow follows the text by 5 points, the tooltip ends 12 points after the 7-point arrow, and the
    // left half holds the pointer's 11 points besides half of the rest.
    void tooltipGeometry_data()
    {
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<qreal>("labelX");
        QTest::addColumn<qreal>("labelWidth");
        QTest::addColumn<qreal>("width");
        // Worked: "an address" has labelX 47 and labelWidth 120, so arrowX is 172 and width is 172
        // + 7 + 12 = 191. The label width is clamped between 16 and 245, and "fetching" starts the
        // label at 65 instead of 47.
        QTest::newRow("fetching") << qreal(50) << true << qreal(65) << qreal(50) << qreal(139);
        QTest::newRow("an address") << qreal(120) << false << qreal(47) << qreal(120) << qreal(191);
        QTest::newRow("a very short text") << qreal(3) << false << qreal(47) << qreal(16) << qreal(87);
        QTest::newRow("a very long text") << qreal(400) << false << qreal(47) << qreal(245) << qreal(316);
    }

    void tooltipGeometry()
    {
        QFETCH(qreal, textWidth);
        QFETCH(bool, loading);
        QFETCH(qreal, labelX);
        QFETCH(qreal, labelWidth);
        QFETCH(qreal, width);
        const AddressTooltipGeometry geometry = AddressTooltipGeometry::sizedTo(textWidth, loading);
        QCOMPARE(geometry.labelX, labelX);
        QCOMPARE(geometry.labelWidth, labelWidth);
        // The arrow position is derived from the label here rather than tabulated, so every row
        // checks the 5-point gap.
        QCOMPARE(geometry.arrowX, labelX + labelWidth + 5);
        QCOMPARE(geometry.width, width);
        // For a width of 191, rightWidth is (191 - 11) / 2 = 90 and leftWidth must be 101, which
        // the next check enforces through the sum.
        QCOMPARE(geometry.rightWidth, (width - 11) / 2);
        QCOMPARE(geometry.leftWidth + geometry.rightWidth, width);
    }
};

QTEST_GUILESS_MAIN(TestHomeScreenRules)
#include "tst_homescreenrules.moc"
