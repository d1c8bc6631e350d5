#include "ride/PinHelper.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

class TestPinHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldPickUpEntriesAreConverted_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("converted");

        const QVariantMap current { { "addr", "人民广场" }, { "lat", 31.23 }, { "lng", 121.47 }, { "pin", 1 } };
        const QVariantMap old { { "address_detail", "虹桥机场" }, { "latitude", 31.19 }, { "longitude", 121.33 } };
        const QVariantMap oldConverted { { "addr", "虹桥机场" }, { "lat", 31.19 }, { "lng", 121.33 }, { "pin", 0 } };
        QTest::newRow("nothing stored") << QVariant() << QVariant();
        QTest::newRow("current entries stay")
            << QVariant(QVariantList { current }) << QVariant(QVariantList { current });
        QTest::newRow("old entries converted, order kept")
            << QVariant(QVariantList { old, current }) << QVariant(QVariantList { oldConverted, current });
    }

    void oldPickUpEntriesAreConverted()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, converted);
        TestEnvironment env;
        if (stored.isValid())
            env.defaults().setObjectForKey(stored, PinHelper::kFromHistoryKey);
        PinHelper::convertFromLocation();
        PinHelper::convertFromLocation();
        env.restart();
        QCOMPARE(env.defaults().objectForKey(PinHelper::kFromHistoryKey), converted);
    }
};

QTEST_GUILESS_MAIN(TestPinHelper)
#include "tst_pinhelper.moc"
