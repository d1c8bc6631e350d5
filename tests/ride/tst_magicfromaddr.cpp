/*
 * Tests MagicFromAddr, a list of named points: finding the name nearest a coordinate within about
 * 150 m, reordering by weight when a name is used again, dropping the last entry once ten are
 * stored, correcting or pinning names, and saving through UserDefaults. Each test gets a fresh
 * TestEnvironment, so stored defaults never leak between tests. storeWeights writes the store
 * before a MagicFromAddr is built, and each test then reads those entries back from the new
 * object.
 */
#include "platform/UserDefaults.h"
#include "ride/MagicFromAddr.h"
#include "tests/support/TestEnvironment.h"

#include <QGeoCoordinate>
#include <QTest>

#include <memory>

using namespace lantu;

namespace {

const QGeoCoordinate kCentre(39.9087, 116.3975);

// Point at the given distance in metres from kCentre along an azimuth in degrees (0 north, 90
// east).
QGeoCoordinate away(double metres, double azimuth = 0)
{
    return kCentre.atDistanceAndAzimuth(metres, azimuth);
}

// Renders each item as "addr:weight" in list order, so one comparison checks both order and
// weights.
QStringList texts(const MagicFromAddr& names)
{
    QStringList list;
    for (const MagicAddrItem& item : names.magicAddrArray())
        list.append(item.addr + ":" + QString::number(item.weight));
    return list;
}

// Names with the given weights, stored as a previous run left them.
void storeWeights(UserDefaults& defaults, const QList<int>& weights)
{
    QVariantList stored;
    for (int i = 0; i < weights.size(); ++i) {
        // Entries sit 1 km apart eastwards, far outside each other's match radius; for example, i
        // = 0 gives N1 at 1000 m with weights[0].
        const QGeoCoordinate point = away(1000.0 * (i + 1), 90);
        stored.append(QVariantMap { { "KeyAddr", QString("N%1").arg(i + 1) }, { "KeyLat", point.latitude() },
            { "KeyLng", point.longitude() }, { "KeyWeight", weights.at(i) } });
    }
    // The map keys must be the ones MagicFromAddr reads back.
    defaults.setObjectForKey(stored, MagicFromAddr::kStoreKey);
}

} // namespace

class TestMagicFromAddr : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // The rows straddle the 150 m radius: 150.9 m still matches, while 151.05 m does not.
    void matchRadius_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same point") << 0.0 << true;
        QTest::newRow("150.9 m truncates to 150") << 150.9 << true;
        QTest::newRow("151 m") << 151.05 << false;
        QTest::newRow("far away") << 5000.0 << false;
    }

    void matchRadius()
    {
        QFETCH(double, metres);
        QFETCH(bool, matches);
        MagicFromAddr names;
        names.addMagicAddrWithLatWithLngSetPin("天安门东", kCentre.latitude(), kCentre.longitude(), false);
        const QGeoCoordinate point = away(metres);
        // The lookup also sets hasGotMagicAddr, so both results follow the same row.
        QCOMPARE(names.getMagicAddrWithLng(point.latitude(), point.longitude()).has_value(), matches);
        QCOMPARE(names.hasGotMagicAddr(), matches);
    }

    // A (100 m north) and B (100 m south) are equally far from the centre, and A wins because it
    // was added first. C, at 40 m and pinned, is then nearest and becomes modifyItem. A lookup at
    // (0,0) finds nothing and clears hasGotMagicAddr.
    void nearestWinsAndTiesGoToTheEarlier()
    {
        MagicFromAddr names;
        const QGeoCoordinate a = away(100, 0);
        const QGeoCoordinate b = away(100, 180);
        const QGeoCoordinate c = away(40, 90);
        names.addMagicAddrWithLatWithLngSetPin("A", a.latitude(), a.longitude(), false);
        names.addMagicAddrWithLatWithLngSetPin("B", b.latitude(), b.longitude(), false);
        QCOMPARE(names.getMagicAddrWithLng(kCentre.latitude(), kCentre.longitude()), std::optional<QString>("A"));
        names.addMagicAddrWithLatWithLngSetPin("C", c.latitude(), c.longitude(), true);
        QCOMPARE(names.getMagicAddrWithLng(kCentre.latitude(), kCentre.longitude()), std::optional<QString>("C"));
        QCOMPARE(names.modifyItem()->addr, QString("C"));
        QVERIFY(!names.getMagicAddrWithLng(0, 0));
        QVERIFY(!names.hasGotMagicAddr());
    }

    void usesMoveUpPastEqualWeights()
    {
        storeWeights(m_env->defaults(), { 5, 3, 3, 1 });
        MagicFromAddr names;
        const MagicAddrItem third = names.magicAddrArray().at(2);
        // Reusing N3 raises its weight from 3 to 4, moves it ahead of N2 (weight 3) and gives it
        // the new point.
        names.addMagicAddrWithLatWithLngSetPin(third.addr, 1, 2, false);
        QCOMPARE(texts(names), (QStringList { "N1:5", "N3:4", "N2:3", "N4:1" }));
        QCOMPARE(names.magicAddrArray().at(1).lat, 1.0);

        // A second sort leaves the already ordered list unchanged.
        names.sort(3);
        QCOMPARE(texts(names), (QStringList { "N1:5", "N3:4", "N2:3", "N4:1" }));
    }

    // With ten entries of weight 5, a new name evicts the last entry (N10) and is appended with
    // weight 1. The next new name then evicts new1, since new1 is now last.
    void fullListEvictsTheLast()
    {
        storeWeights(m_env->defaults(), QList<int>(10, 5));
        MagicFromAddr names;
        names.addMagicAddrWithLatWithLngSetPin("new1", 1, 1, false);
        QCOMPARE(names.magicAddrArray().size(), 10);
        QCOMPARE(names.containsAddr("N10"), -1);
        QCOMPARE(texts(names).last(), QString("new1:1"));
        names.addMagicAddrWithLatWithLngSetPin("new2", 1, 1, false);
        QCOMPARE(names.containsAddr("new1"), -1);
        QCOMPARE(texts(names).last(), QString("new2:1"));
    }

    void correctingTheNameOnShow()
    {
        storeWeights(m_env->defaults(), { 4, 2 });
        MagicFromAddr names;
        const MagicAddrItem second = names.magicAddrArray().at(1);
        // This lookup makes N2 the name on show.
        QCOMPARE(names.getMagicAddrWithLng(second.lat, second.lng), std::optional<QString>("N2"));

        // A pin never overwrites the name on show; it adds a name of its own.
        names.addMagicAddrWithLatWithLngSetPin("pinned", 7, 7, true);
        QCOMPARE(texts(names), (QStringList { "N1:4", "N2:2", "pinned:1" }));
        QVERIFY(names.hasGotMagicAddr());

        // An unpinned name replaces the entry on show: the text changes, the weight goes from 2 to
        // 3 and the point moves, while hasGotMagicAddr is cleared.
        names.addMagicAddrWithLatWithLngSetPin("N2 south door", 8, 9, false);
        QCOMPARE(texts(names), (QStringList { "N1:4", "N2 south door:3", "pinned:1" }));
        QCOMPARE(names.magicAddrArray().at(1).lng, 9.0);
        QVERIFY(!names.hasGotMagicAddr());
    }

    void pinningAKnownNameMovesOnlyItsPoint()
    {
        storeWeights(m_env->defaults(), { 4, 2 });
        MagicFromAddr names;
        // Pinning a known name changes only its point; its weight stays 2.
        names.addMagicAddrWithLatWithLngSetPin("N2", 3, 4, true);
        QCOMPARE(texts(names), (QStringList { "N1:4", "N2:2" }));
        QCOMPARE(names.magicAddrArray().at(1).lat, 3.0);
        // An empty name adds no entry.
        names.addMagicAddrWithLatWithLngSetPin(QString(), 3, 4, false);
        QCOMPARE(names.magicAddrArray().size(), 2);
    }

    void evictingTheNameOnShowClearsIt()
    {
        storeWeights(m_env->defaults(), QList<int>(10, 1));
        MagicFromAddr names;
        const MagicAddrItem last = names.magicAddrArray().last();
        names.getMagicAddrWithLng(last.lat, last.lng);
        // The pinned add evicts the last entry, which is the one on show, so the shown state is
        // cleared too.
        names.addMagicAddrWithLatWithLngSetPin("pinned", 1, 1, true);
        QVERIFY(!names.hasGotMagicAddr());
        QCOMPARE(names.containsAddr(last.addr), -1);
    }

    void storeRoundTrip()
    {
        MagicFromAddr names;
        names.addMagicAddrWithLatWithLngSetPin("A", 39.5, 116.25, false);
        // Adding the same name twice gives a single entry with weight 2.
        names.addMagicAddrWithLatWithLngSetPin("A", 39.5, 116.25, false);
        names.changeMagicAddrWithNewAddr("A", "B");
        // Renaming a name that is not stored changes nothing.
        names.changeMagicAddrWithNewAddr("missing", "C");
        m_env->restart();
        MagicFromAddr reloaded;
        QCOMPARE(texts(reloaded), QStringList { "B:2" });
        QCOMPARE(reloaded.magicAddrArray().first().lng, 116.25);
        // After saving, the weight is read back from the store as a LongLong.
        QCOMPARE(m_env->defaults().arrayForKey(MagicFromAddr::kStoreKey).first().toMap().value("KeyWeight").typeId(),
            int(QMetaType::LongLong));

        m_env->defaults().setObjectForKey(QVariantList(), MagicFromAddr::kStoreKey);
        reloaded.load();
        QVERIFY(reloaded.magicAddrArray().isEmpty());
        reloaded.save();
        // Saving an empty list removes the key rather than storing an empty array.
        QVERIFY(!m_env->defaults().contains(MagicFromAddr::kStoreKey));
    }
};

QTEST_GUILESS_MAIN(TestMagicFromAddr)
#include "tst_magicfromaddr.moc"
