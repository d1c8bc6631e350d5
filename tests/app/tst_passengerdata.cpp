#include "app/AddressMemory.h"
#include "app/PassengerData.h"
#include "app/SignInStore.h"
#include "platform/PropertyList.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

using namespace lantu;

namespace {

// An address memory that holds its records as the preferences would: forgetting one removes it.
class HeldMemory final : public AddressMemory
{
public:
    QVariantMap held;
    std::function<void()> forgetting;

    bool needSynchronizeAddr() override { return !held.contains("from"); }
    bool needSynchronizeQuickLocation() override { return !held.contains("quick"); }
    void setFromAddr(const QVariant& downloaded) override { held.insert("from", downloaded); }
    void setToAddr(const QVariant& downloaded) override { held.insert("to", downloaded); }
    void saveLocationSelIndex(const std::optional<QVariantMap>& place, int) override
    {
        held.insert("quick", place.value_or(QVariantMap()));
    }
    QVariantMap passengersRecords() override { return held; }
    void putBackPassengersRecords(const QVariantMap& records) override { held = records; }
    void forgetPassengersRecords() override
    {
        if (forgetting)
            forgetting();
        held.clear();
    }
};

// A passenger's memory: their pick-up history and their home.
QVariantMap memoryOf(const QString& uid)
{
    const QVariantList from { QVariant(QStringLiteral("上车点 ") + uid) };
    const QVariantMap quick { { QStringLiteral("homecfg"), QVariant(QStringLiteral("家 ") + uid) } };
    return { { "from", from }, { "quick", quick } };
}

// Whose memory the preferences keep set aside, and what they keep of it.
QString asideOf(const UserDefaults& defaults)
{
    return defaults.stringForKey(PassengerData::kAsideOwnerKey);
}

QVariantMap recordsAside(const UserDefaults& defaults)
{
    QVariantMap records;
    for (const QString& name : defaults.objectForKey(PassengerData::kAsideRecordsKey).toStringList())
        records.insert(name, defaults.objectForKey(PassengerData::kAsideRecordPrefix + name));
    return records;
}

// The passenger's memory set aside as a run signed out while their session waited left it.
void setAside(const QString& uid)
{
    HeldMemory memory;
    memory.held = memoryOf(uid);
    UserDefaults::standardUserDefaults()->setObjectForKey(uid, PassengerData::kOwnerKey);
    PassengerData(memory).handOver(QString(), uid);
}

// "nobody" for an empty memory, otherwise whose it is.
QString whose(const QVariantMap& memory)
{
    if (memory.isEmpty())
        return "nobody";
    for (const char* uid : { "1001", "1002", "1003" }) {
        if (memory == memoryOf(uid))
            return QString::fromLatin1(uid);
    }
    return "mixed";
}

} // namespace

class TestPassengerData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMemoryFollowsWhoIsSignedIn_data()
    {
        // Before: whose memory is held, who the preferences say holds it ("-": nothing recorded), whose is set aside
        // and whose session the preferences keep for the next start. Then who is signed in and whose session is kept.
        // After: whose memory is held, whose is set aside, and whether what is held changed.
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("aside");
        QTest::addColumn<QString>("storedUid");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("heldAfter");
        QTest::addColumn<QString>("asideAfter");
        QTest::addColumn<bool>("changed");
        const auto row
            = [](const char* name, const char* held, const char* owner, const char* aside, const char* storedUid,
                  const char* signedIn, const char* kept, const char* heldAfter, const char* asideAfter, bool changed) {
                  QTest::newRow(name) << QString(held) << QString(owner) << QString(aside) << QString(storedUid)
                                      << QString(signedIn) << QString(kept) << QString(heldAfter) << QString(asideAfter)
                                      << changed;
              };
        // clang-format off
        row("the same passenger", "1001", "1001", "", "1001", "1001", "", "1001", "", false);
        row("another passenger signs in", "1001", "1001", "", "1001", "1002", "", "nobody", "", true);
        row("a sign-out", "1001", "1001", "", "", "", "", "nobody", "", true);
        row("signed out, the session kept", "1001", "1001", "", "1001", "", "1001", "nobody", "1001", true);
        row("still kept", "nobody", "", "1001", "1001", "", "1001", "nobody", "1001", false);
        row("the kept passenger signs in", "nobody", "", "1001", "1001", "1001", "", "1001", "", true);
        row("another one signs in over the kept one", "nobody", "", "1001", "1001", "1002", "", "nobody", "", false);
        row("the kept session gone", "nobody", "", "1001", "", "", "", "nobody", "", false);
        row("nothing recorded: the stored passenger's", "1001", "-", "", "1001", "1001", "", "1001", "", false);
        row("nothing recorded, another passenger", "1001", "-", "", "1001", "1002", "", "nobody", "", true);
        row("nothing recorded, nothing stored", "1001", "-", "", "", "1003", "", "nobody", "", true);
        row("set aside, killed before it was forgotten", "1001", "", "1001", "1001", "1001", "", "1001", "", true);
        row("set aside, killed before it was forgotten, still kept", "1001", "", "1001", "1001", "", "1001", "nobody", "1001", true);
        row("put back, killed before it was recorded", "1001", "", "1001", "1001", "1002", "", "nobody", "", true);
        // clang-format on
    }

    // Whatever path led there, the memory held is the signed-in passenger's or nobody's; a kept passenger's waits
    // aside for them, and no passenger's reaches another.
    void theMemoryFollowsWhoIsSignedIn()
    {
        QFETCH(QString, held);
        QFETCH(QString, owner);
        QFETCH(QString, aside);
        QFETCH(QString, storedUid);
        QFETCH(QString, signedIn);
        QFETCH(QString, kept);
        TestEnvironment env;
        HeldMemory memory;
        if (held != "nobody")
            memory.held = memoryOf(held);
        if (!aside.isEmpty())
            setAside(aside);
        if (owner == "-")
            env.defaults().removeObjectForKey(PassengerData::kOwnerKey);
        else
            env.defaults().setObjectForKey(owner, PassengerData::kOwnerKey);
        if (!storedUid.isEmpty())
            env.defaults().setObjectForKey(storedUid, "qelt_uid");

        const bool changed = PassengerData(memory).handOver(signedIn, kept);
        QTEST(whose(memory.held), "heldAfter");
        QTEST(asideOf(env.defaults()), "asideAfter");
        QTEST(changed, "changed");
        QCOMPARE(env.defaults().stringForKey(PassengerData::kOwnerKey), signedIn);
        QFETCH(QString, asideAfter);
        QCOMPARE(recordsAside(env.defaults()), asideAfter.isEmpty() ? QVariantMap() : memoryOf(asideAfter));

        // The same hand-over again changes nothing.
        const QVariantMap after = memory.held;
        QVERIFY(!PassengerData(memory).handOver(signedIn, kept));
        QCOMPARE(memory.held, after);
    }

    void theWalletsUserIdGoesWithTheMemory_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("stays");
        QTest::newRow("a sign-out") << ""
                                    << "" << false;
        QTest::newRow("another passenger's sign-in") << "1002"
                                                     << "" << false;
        QTest::newRow("signed out, the session kept for the next start") << ""
                                                                         << "1001" << false;
        QTest::newRow("the same passenger") << "1001"
                                            << "" << true;
    }

    // The wallet's user id of the last quick sign-in is the passenger's, and goes wherever their memory goes but to
    // another passenger.
    void theWalletsUserIdGoesWithTheMemory()
    {
        QFETCH(QString, signedIn);
        QFETCH(QString, kept);
        QFETCH(bool, stays);
        TestEnvironment env;
        HeldMemory memory;
        memory.held = memoryOf("1001");
        env.defaults().setObjectForKey("1001", PassengerData::kOwnerKey);
        SignInStore::setAliLoginUserId(QStringLiteral("2088001"));
        PassengerData(memory).handOver(signedIn, kept);
        QCOMPARE(env.defaults().contains(SignInStore::kAliPayLoginUserIdKey), stays);
        QCOMPARE(
            PropertyList::readDictionaryFile(env.defaults().filePath())->contains(SignInStore::kAliPayLoginUserIdKey),
            stays);
    }

    void aDamagedAsideIsDropped_data()
    {
        QTest::addColumn<QVariant>("names");
        QTest::addColumn<QString>("asideOwner");
        QTest::newRow("names not a list") << QVariant(42) << "1001";
        QTest::newRow("names a dictionary") << QVariant(QVariantMap { { "memory", "x" } }) << "1001";
        QTest::newRow("a name that is no text") << QVariant(QVariantList { "from", QVariantMap() }) << "1001";
        QTest::newRow("a name without its record") << QVariant(QVariantList { "from", "quick" }) << "1001";
        QTest::newRow("no owner") << QVariant(QVariantList { "from" }) << "";
    }

    // A memory set aside that cannot be read back as it was written (damaged on disk) is dropped at the next
    // hand-over, the start's first one included: nothing of it is put back, and it does not stay for good.
    void aDamagedAsideIsDropped()
    {
        QFETCH(QVariant, names);
        QFETCH(QString, asideOwner);
        TestEnvironment env;
        UserDefaults& defaults = env.defaults();
        defaults.setObjectForKey(QVariantList { "上车点 1001" }, PassengerData::kAsideRecordPrefix + "from");
        defaults.setObjectForKey(names, PassengerData::kAsideRecordsKey);
        defaults.setObjectForKey(asideOwner, PassengerData::kAsideOwnerKey);
        defaults.setObjectForKey(QString(), PassengerData::kOwnerKey);
        defaults.setObjectForKey("1001", "qelt_uid");
        QVERIFY(defaults.synchronize());
        env.restart();
        HeldMemory memory;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read"));
        PassengerData(memory).handOver(QString(), "1001");
        const QVariantMap onDisk = *PropertyList::readDictionaryFile(env.defaults().filePath());
        for (const QString& key : onDisk.keys())
            QVERIFY2(!key.startsWith("PassengerDataAside"), qPrintable(key));

        PassengerData(memory).handOver("1001", QString());
        QVERIFY(memory.held.isEmpty());
    }

    // What is set aside, and that nobody holds the memory now, are on disk before the memory itself is forgotten:
    // a run killed between the two leaves the next hand-over to finish.
    void theAsideIsOnDiskBeforeTheMemoryGoes()
    {
        TestEnvironment env;
        HeldMemory memory;
        memory.held = memoryOf("1001");
        env.defaults().setObjectForKey("1001", PassengerData::kOwnerKey);
        QVariantMap onDiskAtTheForget;
        memory.forgetting = [&] {
            const UserDefaults onDisk(env.defaults().filePath());
            onDiskAtTheForget = { { "aside", asideOf(onDisk) }, { "records", recordsAside(onDisk) },
                { "owner", onDisk.stringForKey(PassengerData::kOwnerKey) } };
        };
        PassengerData(memory).handOver(QString(), "1001");
        QCOMPARE(onDiskAtTheForget,
            QVariantMap({ { "aside", "1001" }, { "records", memoryOf("1001") }, { "owner", QString() } }));
    }

    // Whatever the preferences held of the passenger's memory, nested as deeply as they hold anything, is set aside
    // and put back whole.
    void theDeepestRecordComesBackWhole()
    {
        TestEnvironment env;
        const QVariant deepest = NestedValue::of(PropertyList::kMaxDepth - 1);
        QVERIFY(UserDefaults::canStore(deepest));
        QVERIFY(!UserDefaults::canStore(QVariantList { deepest }));
        HeldMemory memory;
        memory.held = { { "quick", deepest } };
        env.defaults().setObjectForKey("1001", PassengerData::kOwnerKey);
        QVERIFY(PassengerData(memory).handOver(QString(), "1001"));
        QVERIFY(memory.held.isEmpty());
        env.restart();
        QVERIFY(PassengerData(memory).handOver("1001", QString()));
        QCOMPARE(NestedValue::levelsOf(memory.held.value("quick")), PropertyList::kMaxDepth - 1);
        QCOMPARE(memory.held.value("quick"), deepest);
    }
};

QTEST_GUILESS_MAIN(TestPassengerData)
#include "tst_passengerdata.moc"
