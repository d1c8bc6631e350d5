#include "tests/app/PushFaultRun.h"

#include <QLoggingCategory>
#include <QTest>

using namespace lantu;

// A handful of seeded fault sequences of the push session against the local test service (see PushFaultRun);
// PUSH_FAULT_SEEDS sets how many. bench/push_fault_bench runs a thousand.
class TestPushReliability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("lantu.*.debug=false\nlantu.*.info=false")); }

    void faultSequenceHolds_data()
    {
        QTest::addColumn<quint32>("seed");
        const int seeds = qEnvironmentVariableIntValue("PUSH_FAULT_SEEDS") > 0
            ? qEnvironmentVariableIntValue("PUSH_FAULT_SEEDS")
            : kDefaultSeeds;
        for (quint32 seed = 1; seed <= quint32(seeds); ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void faultSequenceHolds()
    {
        QFETCH(quint32, seed);
        const PushFaultOutcome outcome = runPushFaultSequence(seed);
        QVERIFY2(outcome.held, qPrintable(outcome.failures.join(QStringLiteral("; "))));
        QVERIFY(outcome.events > 0);
    }

private:
    static constexpr int kDefaultSeeds = 6;
};

QTEST_MAIN(TestPushReliability)
#include "tst_pushreliability.moc"
