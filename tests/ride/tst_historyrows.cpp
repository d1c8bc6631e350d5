#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ride/FromLocationTableViewCell.h"
#include "ride/SearchLocationTableViewCell.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <memory>

using namespace lantu;

namespace {

class PinLog final : public QObject, public PinFromLocationCellDelegate
{
public:
    QList<QPair<bool, int>> reports;
    void setPinIndex(bool pin, int index) override { reports.append({ pin, index }); }
};

QVariantMap entry(const QString& text, int pin)
{
    return { { "addr", text }, { "lat", 39.9 }, { "lng", 116.4 }, { "pin", pin } };
}

Image pinImage(bool pinned)
{
    return Image::named(
        pinned ? FromLocationTableViewCell::kPinSelectImage : FromLocationTableViewCell::kPinNormalImage);
}

} // namespace

class TestHistoryRows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // A pin tap reports the asked-for state and the entry's index in the owner's list (not the row), and
    // flips the picture at once; the pinned state itself is the owner's to change.
    void pinTapReportsTheEntrysIndex_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::newRow("pinning") << false;
        QTest::newRow("unpinning") << true;
    }

    void pinTapReportsTheEntrysIndex()
    {
        QFETCH(bool, pinned);
        const QVariantList list { entry("A", 1), entry("B", 0), entry("C", pinned ? 1 : 0) };
        PinLog log;
        FromLocationTableViewCell cell;
        cell.resize(320, 35);
        cell.setDele_pin(&log);
        cell.setIs_pin(pinned);
        cell.setTableSource(list);
        cell.setCellSource(list.at(2).toMap());
        cell.pinButton()->click();
        QCOMPARE(log.reports, (QList<QPair<bool, int>> { { !pinned, 2 } }));
        QCOMPARE(cell.imgv_check()->image().bitmap(), pinImage(!pinned).bitmap());
        QCOMPARE(cell.is_pin(), pinned);
    }

    // An entry no longer in the list, or a row without a delegate (a filler), only flips the picture.
    void unknownEntryOrNoDelegateOnlyFlipsThePicture()
    {
        PinLog log;
        FromLocationTableViewCell cell;
        cell.setDele_pin(&log);
        cell.setTableSource({ entry("A", 0) });
        cell.setCellSource(entry("Gone", 0));
        cell.btnPinClick();
        QVERIFY(log.reports.isEmpty());
        QCOMPARE(cell.imgv_check()->image().bitmap(), pinImage(true).bitmap());

        FromLocationTableViewCell filler;
        filler.setTableSource({ QVariantMap { { "addr", "" } } });
        filler.setCellSource(QVariantMap { { "addr", "" } });
        filler.btnPinClick();
        QCOMPARE(filler.imgv_check()->image().bitmap(), pinImage(true).bitmap());
    }

    // The pin area is the row's right 60 points, wider than the picture.
    void pinAreaCoversTheRightSixtyPoints()
    {
        FromLocationTableViewCell cell;
        cell.resize(320, 35);
        cell.show();
        QCOMPARE(cell.pinButton()->geometry(), QRect(260, 0, 60, 35));
        QCOMPARE(cell.imgv_check()->size(), QSize(23, 23));
        QVERIFY(cell.pinButton()->geometry().contains(cell.imgv_check()->geometry()));
        QCOMPARE(cell.lb_text()->geometry(), QRect(10, 5, 250, 25));
    }

    // The name over the address, placed for a standard row; a taller row moves both down by what it adds.
    void searchRowShowsNameOverAddress_data()
    {
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("headY");
        QTest::newRow("standard row") << 44 << 0;
        QTest::newRow("search panel row") << 55 << 11;
    }
    void searchRowShowsNameOverAddress()
    {
        QFETCH(int, rowHeight);
        QFETCH(int, headY);
        SearchLocationTableViewCell cell;
        QCOMPARE(cell.lbHead()->geometry(), QRect(22, 0, 290, 20));
        QCOMPARE(cell.lbDetail()->geometry(), QRect(22, 20, 290, 20));
        cell.resize(320, rowHeight);
        cell.show();
        QCOMPARE(cell.lbHead()->geometry(), QRect(22, headY, 290, 20));
        QCOMPARE(cell.lbDetail()->geometry(), QRect(22, headY + 20, 290, 20));
        QVERIFY(cell.lbHead()->font().bold());
    }
};

QTEST_MAIN(TestHistoryRows)
#include "tst_historyrows.moc"
