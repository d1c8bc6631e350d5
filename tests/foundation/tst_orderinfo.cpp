/*
 * Checks that an order record survives JSON text, a property list and the user defaults across a
 * restart, and that OrderInfo::normalized brings each known field back with the kind the typed
 * accessors expect. The two record builders feed a data-driven test; the other tests cover writing
 * to the kept record after a restart and fields that normalization must leave alone.
 */
#include "foundation/CnLoginInfo.h"
#include "foundation/OrderInfo.h"
#include "platform/Json.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QTest>

using namespace lantu;

namespace {

// Destination coordinates of 0.1 let the round trip show that a fraction is kept exactly.
QVariantMap spokenImmediateRequest()
{
    QVariantMap record;
    record.insert(OrderInfo::kPid, "1001");
    record.insert(OrderInfo::kFrom, QString::fromUtf8("人民广场"));
    record.insert(OrderInfo::kFlat, 31.2304);
    record.insert(OrderInfo::kFlng, 121.4737);
    record.insert(OrderInfo::kIsEditFromLocation, 0);
    record.insert(OrderInfo::kTo, QString::fromUtf8("(请听语音)"));
    record.insert(OrderInfo::kTlat, 0.1);
    record.insert(OrderInfo::kTlng, 0.1);
    OrderInfo::setImmediateTime(record, OrderInfo::kDefaultWindowMs);
    record.insert(OrderInfo::kIsSnd, 1);
    record.insert(OrderInfo::kSource, 1);
    record.insert(OrderInfo::kPrice, 5);
    record.insert(OrderInfo::kCarpool, 0);
    record.insert(OrderInfo::kEcp, 1);
    record.insert(OrderInfo::kCity, QString::fromUtf8("上海市"));
    record.insert(OrderInfo::kLength, 6);
    return record;
}

QVariantMap bookedRequest()
{
    // Differs from the immediate request only in kIsSnd and in a booked time, which must come back
    // as a 64-bit integer rather than a double.
    QVariantMap record = spokenImmediateRequest();
    record.insert(OrderInfo::kIsSnd, 0);
    OrderInfo::setBookedTime(record, 1'765'000'000'000);
    return record;
}

} // namespace

class TestOrderInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripsKeepKinds_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<int>("stimeType");
        QTest::newRow("immediate") << spokenImmediateRequest() << int(QMetaType::Double);
        QTest::newRow("booked") << bookedRequest() << int(QMetaType::LongLong);
    }

    void roundTripsKeepKinds()
    {
        QFETCH(QVariantMap, record);
        QFETCH(int, stimeType);
        // JSON has a single number kind, so normalized must restore kPrice as LongLong while kFlat
        // stays a double.
        const QVariantMap fromJson = OrderInfo::normalized(*Json::parseObject(Json::serialize(record)));
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(PropertyList::write(buffer, record));
        // Rewinds so the read starts at the plist just written, not at the buffer's end.
        buffer.seek(0);
        const QVariantMap fromPlist = OrderInfo::normalized(PropertyList::read(buffer)->toMap());
        for (const QVariantMap& back : { fromJson, fromPlist }) {
            QCOMPARE(back.value(OrderInfo::kStime).typeId(), stimeType);
            QCOMPARE(back.value(OrderInfo::kIsNormalOrder).typeId(), int(QMetaType::Bool));
            QCOMPARE(back.value(OrderInfo::kFlat).typeId(), int(QMetaType::Double));
            QCOMPARE(back.value(OrderInfo::kPrice).typeId(), int(QMetaType::LongLong));
            QCOMPARE(back.value(OrderInfo::kFrom).typeId(), int(QMetaType::QString));
            // Compares the value apart from its kind; 1'765'000'000'000 is below 2^53, so
            // comparing it as a double is exact.
            QCOMPARE(back.value(OrderInfo::kStime).toDouble(), record.value(OrderInfo::kStime).toDouble());
            QCOMPARE(OrderInfo::real(back, OrderInfo::kTlat), 0.1);
            QCOMPARE(OrderInfo::isSpoken(back), OrderInfo::isSpoken(record));
            QCOMPARE(OrderInfo::text(back, OrderInfo::kTo), OrderInfo::text(record, OrderInfo::kTo));
        }
    }

    void keptRecordComesBackWritable()
    {
        TestEnvironment env;
        env.loginInfo().setOrderInfo(spokenImmediateRequest());
        // Keeps the record under the launch key, so after the restart it has to be read back from
        // the defaults.
        env.defaults().setObjectForKey(env.loginInfo().orderInfo(), "orderInfoForLaunch");
        env.restart();
        env.loginInfo().setOrderInfo(OrderInfo::normalized(env.defaults().dictionaryForKey("orderInfoForLaunch")));
        // The insert is read back on the next line, so orderInfo() must give access to the stored
        // record itself.
        env.loginInfo().orderInfo().insert(OrderInfo::kIsResend, 1);
        QCOMPARE(OrderInfo::integer(env.loginInfo().orderInfo(), OrderInfo::kIsResend), 1);
        QCOMPARE(OrderInfo::integer(env.loginInfo().orderInfo(), OrderInfo::kLength), 6);
        QVERIFY(OrderInfo::isNormalOrder(env.loginInfo().orderInfo()));
    }

    void unknownKeysAndTextsAreKeptAsTheyAre()
    {
        // "type" is not an OrderInfo key, and kPrice is given as the text "5".
        const QVariantMap record { { "type", 2 }, { OrderInfo::kPid, "1001" }, { OrderInfo::kPrice, "5" } };
        const QVariantMap back = OrderInfo::normalized(record);
        QCOMPARE(back.value("type"), QVariant(2));
        // Normalization does not turn text into a number.
        QCOMPARE(back.value(OrderInfo::kPrice), QVariant("5"));
    }
};

QTEST_GUILESS_MAIN(TestOrderInfo)
#include "tst_orderinfo.moc"
