/*
 * Checks PublishingService built from the built-in city data: its popular destinations for a city
 * name, and console "refuse" lines that set or clear a refusal. runCommand returns a value only
 * for lines it takes, and refusal() reflects the last refusal it set.
 */
#include "tools/localservice/PublishingService.h"

#include <QTest>

using namespace lantu;

class TestPublishingService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void popularDestinationsOfItsCityOnly()
    {
        PublishingService service(CityData::builtIn());
        const QStringList names = service.popularDestinations(QStringLiteral("北京市"));
        // Exactly kPopularCount names; removeDuplicates() returns how many it removed, so 0 means
        // all names differ.
        QCOMPARE(names.size(), PublishingService::kPopularCount);
        QCOMPARE(QStringList(names).removeDuplicates(), 0);
        // The name without the trailing "市" gives the same list.
        QCOMPARE(service.popularDestinations(QStringLiteral("北京")), names);
        QVERIFY(service.popularDestinations(QStringLiteral("上海市")).isEmpty());
    }

    void consoleRefusals_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("msg");
        // "refuse off" is taken and clears any refusal. A missing or non-numeric code, or another
        // command, is not taken and leaves no refusal.
        QTest::newRow("with a message") << "refuse 2006 今日发单次数已达上限" << true << qint64(2006)
                                        << "今日发单次数已达上限";
        QTest::newRow("booking time") << "refuse 3021" << true << qint64(3021) << QString();
        QTest::newRow("off") << "refuse off" << true << qint64(0) << QString();
        QTest::newRow("no code") << "refuse" << false << qint64(0) << QString();
        QTest::newRow("not a number") << "refuse soon" << false << qint64(0) << QString();
        QTest::newRow("a driver command") << "accept 7" << false << qint64(0) << QString();
    }

    void consoleRefusals()
    {
        QFETCH(QString, line);
        QFETCH(bool, taken);
        QFETCH(qint64, code);
        QFETCH(QString, msg);
        PublishingService service(CityData::builtIn());
        // has_value() tells whether the line was taken.
        QCOMPARE(service.runCommand(line).has_value(), taken);
        QCOMPARE(service.refusal().has_value(), code != 0);
        if (code != 0) {
            QCOMPARE(service.refusal()->code, code);
            QCOMPARE(service.refusal()->msg, msg);
        }
    }
};

QTEST_GUILESS_MAIN(TestPublishingService)
#include "tst_publishingservice.moc"
