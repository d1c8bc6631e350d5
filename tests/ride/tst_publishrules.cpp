/*
 * Unit tests for the rules behind publishing a ride order: how the service config picks the tip
 * and carpool layout and the tip step, how pick-up and destination texts are checked and turned
 * into a publish record, which command and failure kind apply, and how remembered destinations and
 * per-city cache files are kept. Most cases are data-driven, where each *_data slot fills a table
 * and its partner slot fetches one row per run. The destination tests use a short form in which a
 * trailing '*' marks a pinned entry, and two helpers convert it both ways. Tests that touch files
 * or stored lists build a TestEnvironment first and run within its lifetime.
 */
#include "foundation/CnHelper.h"
#include "foundation/net/ServiceError.h"
#include "platform/PropertyList.h"
#include "ride/DestinationMemory.h"
#include "ride/PinHelper.h"
#include "ride/PublishOptions.h"
#include "ride/PublishRequest.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace lantu;

// Registering both enums as metatypes lets QTest::addColumn and QFETCH carry them as table
// columns.
Q_DECLARE_METATYPE(PublishOptions::Layout)
Q_DECLARE_METATYPE(PublishRequest::Failure)

namespace {

// Builds a stored destination list from the short form: each text becomes a map with 'addr' and
// 'pin', and a trailing '*' is stripped and sets pin to 1, so {"P*", "U"} gives [{addr P, pin 1},
// {addr U, pin 0}].
QVariantList remembered(const QStringList& shortForm)
{
    QVariantList list;
    // text is taken by value so that chop edits a copy and not the caller's list.
    for (QString text : shortForm) {
        const bool pinned = text.endsWith('*');
        if (pinned)
            text.chop(1);
        list.append(QVariantMap { { "addr", text }, { "pin", pinned ? 1 : 0 } });
    }
    return list;
}

// Inverse of remembered, used to compare results: a map entry becomes its addr plus '*' when pin
// is 1, and a plain string item, as shownList adds for popular destinations, is wrapped in single
// quotes so it stays distinct from a remembered entry.
QStringList shortForm(const QVariantList& list)
{
    QStringList texts;
    for (const QVariant& item : list) {
        if (item.typeId() == QMetaType::QString) {
            texts.append("'" + item.toString() + "'");
            continue;
        }
        const QVariantMap entry = item.toMap();
        texts.append(entry.value("addr").toString() + (entry.value("pin").toInt() == 1 ? "*" : ""));
    }
    return texts;
}

// Builds an API error for a given command and code; the tests vary only these two, and the message
// is fixed.
Error replyError(ServiceCommand cmd, qint64 code)
{
    return ServiceError::apiError({ { "cmd", commandNumber(cmd) }, { "code", code }, { "msg", "m" } });
}

} // namespace

class TestPublishRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both flags set give TipAndCarpool, a single flag picks the matching single layout, and
    // neither gives None; values are accepted as strings or ints, and absent keys count as 0.
    void optionsLayout_data()
    {
        QTest::addColumn<QVariantMap>("config");
        QTest::addColumn<PublishOptions::Layout>("layout");
        using L = PublishOptions::Layout;
        QTest::newRow("both") << QVariantMap { { "penb", "1" }, { "cpenb", "1" } } << L::TipAndCarpool;
        QTest::newRow("tip only") << QVariantMap { { "penb", "1" }, { "cpenb", "0" } } << L::TipOnly;
        QTest::newRow("carpool only") << QVariantMap { { "penb", 0 }, { "cpenb", 1 } } << L::CarpoolOnly;
        QTest::newRow("neither") << QVariantMap { { "penb", "0" }, { "cpenb", "0" } } << L::None;
        QTest::newRow("missing keys read 0") << QVariantMap { { "warntip", "x" } } << L::None;
    }

    void optionsLayout()
    {
        QFETCH(QVariantMap, config);
        QFETCH(PublishOptions::Layout, layout);
        QCOMPARE(PublishOptions::layout(config), layout);
    }

    // Each row lists the tips reached by pressing addTip again and again from 0, with the step
    // taken from 'money' and the sum capped at 50: step 20 gives 20, 40, then 60 is held to 50 and
    // stays there. A zero, negative, non-numeric or missing money falls back to step 5.
    void tipSteps_data()
    {
        QTest::addColumn<QVariant>("money");
        QTest::addColumn<QList<int>>("tips");
        QTest::newRow("step 5") << QVariant("5") << QList<int> { 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50 };
        QTest::newRow("step 20") << QVariant(20) << QList<int> { 20, 40, 50, 50 };
        QTest::newRow("step 0 keeps 5") << QVariant("0") << QList<int> { 5, 10 };
        QTest::newRow("negative keeps 5") << QVariant("-5") << QList<int> { 5, 10 };
        QTest::newRow("not a number keeps 5") << QVariant("five") << QList<int> { 5, 10 };
        QTest::newRow("missing keeps 5") << QVariant() << QList<int> { 5, 10 };
    }

    void tipSteps()
    {
        QFETCH(QVariant, money);
        QFETCH(QList<int>, tips);
        // penb turns the tip offer on; money is inserted only when the row holds a valid value, so
        // the missing case really lacks the key.
        QVariantMap config { { "penb", "1" } };
        if (money.isValid())
            config.insert("money", money);
        const int step = PublishOptions::tipStep(config);
        // tip is fed back into addTip, so each expected value is the running total after one more
        // press.
        int tip = 0;
        for (const int expected : tips) {
            tip = PublishOptions::addTip(tip, step);
            QCOMPARE(tip, expected);
        }
        // A step's title begins with '+ ', a missing config yields step 5, and tipText appends the
        // currency character to the number.
        QCOMPARE(PublishOptions::stepTitle(step).startsWith("+ "), true);
        QCOMPARE(PublishOptions::tipStep(std::nullopt), 5);
        QCOMPARE(PublishOptions::tipText(10), QString("10元"));
    }

    void priceFollowsTheTipOffer()
    {
        // The price is zeroed when the tip offer is off, and passed through when it is on or when
        // there is no config.
        QCOMPARE(PublishOptions::price(15, QVariantMap { { "penb", "0" } }), 0);
        QCOMPARE(PublishOptions::price(15, QVariantMap { { "penb", "1" } }), 15);
        QCOMPARE(PublishOptions::price(15, std::nullopt), 15);
    }

    // Empty text is refused before its length is checked; a single Chinese character is long
    // enough, while a single Latin letter is not; the pick-up is checked before the destination.
    // An empty refusal column means the texts are accepted.
    void textChecks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("both fine") << "文三路"
                                   << "西湖"
                                   << "";
        QTest::newRow("one Chinese character passes") << "中"
                                                      << "西湖"
                                                      << "";
        QTest::newRow("one Latin letter is short") << "a"
                                                   << "西湖"
                                                   << "起始地名称过短";
        QTest::newRow("short destination") << "文三路"
                                           << "b"
                                           << "目的地名称过短";
        QTest::newRow("no pick-up") << ""
                                    << "西湖"
                                    << "请输入起始地";
        QTest::newRow("no destination") << "文三路"
                                        << ""
                                        << "请输入目的地";
    }

    void textChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, refusal);
        // value_or(QString()) turns "no refusal" into the empty string that the table uses.
        QCOMPARE(PublishRequest::textModeRefusal(from, to).value_or(QString()), refusal);
    }

    void blanksAreRemoved()
    {
        // Ordinary spaces are removed inside the text as well as at its ends, while the
        // ideographic space U+3000 is kept.
        QCOMPARE(PublishRequest::removeBlanks(" 文三 路 90号 "), QString("文三路90号"));
        QCOMPARE(PublishRequest::removeBlanks("a\u3000b"), QString("a\u3000b"));
    }

    void publishKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("issnd");
        // Type 1 is text mode and keeps the typed destination; type 2 is voice mode, which
        // replaces 'to' with the fixed listen prompt and sets issnd to 1.
        QTest::newRow("text") << 1 << "西湖" << 0;
        QTest::newRow("voice says listen") << 2 << "(请听语音)" << 1;
    }

    void publishKeys()
    {
        QFETCH(int, type);
        QFETCH(QString, to);
        QFETCH(int, issnd);
        // before holds keys that the publish fields do not cover; the loop at the end checks that
        // each one survives unchanged.
        const QVariantMap before { { "flat", 30.1 }, { "flng", 120.1 }, { "pid", "u1" }, { "isresend", 1 } };
        const QVariantMap record = PublishRequest::withPublishKeys(before,
            { .type = type, .from = "文三路", .to = "西湖", .timeAfter = 300, .price = 10, .carpoolEnabled = true });
        QCOMPARE(record.value("issnd"), QVariant(issnd));
        QCOMPARE(record.value("to"), QVariant(to));
        // timeAfter 300 becomes stime 300000.0, scaled by 1000 and stored as a double.
        QCOMPARE(record.value("stime"), QVariant(300000.0));
        QCOMPARE(record.value("isnormalorder"), QVariant(true));
        QCOMPARE(record.value("source"), QVariant(1));
        QCOMPARE(record.value("price"), QVariant(10));
        // With carpoolEnabled true, the record is expected to hold carpool 0 and ecp 1.
        QCOMPARE(record.value("carpool"), QVariant(0));
        QCOMPARE(record.value("ecp"), QVariant(1));
        for (const QString& kept : before.keys())
            QCOMPARE(record.value(kept), before.value(kept));
    }

    void emptyTextsLeaveTheirKeys()
    {
        // An empty 'from' leaves the old value in place instead of blanking it, while in voice
        // mode 'to' is replaced whatever it held.
        const QVariantMap record
            = PublishRequest::withPublishKeys({ { "from", "old" }, { "to", "old" } }, { .type = 2, .from = "" });
        QCOMPARE(record.value("from"), QVariant("old"));
        QCOMPARE(record.value("to"), QVariant("(请听语音)"));
    }

    void commandByModeAndTime()
    {
        // Mode 1 with true maps to PublishOrder, mode 2 with false maps to PublishDateOrder, and
        // mode 3 maps to no command at all.
        QCOMPARE(PublishRequest::command(1, true), std::optional(ServiceCommand::PublishOrder));
        QCOMPARE(PublishRequest::command(2, false), std::optional(ServiceCommand::PublishDateOrder));
        QCOMPARE(PublishRequest::command(3, true), std::nullopt);
    }

    void replies()
    {
        // published needs a map result that holds an 'oid'; 'pd' becomes pollingSeconds and
        // defaults to 0, while a missing oid or a non-map result yields nothing.
        const auto published
            = PublishRequest::published({ { "result", QVariantMap { { "oid", "7001" }, { "pd", 15 } } } });
        QVERIFY(published);
        QCOMPARE(published->orderId, QString("7001"));
        QCOMPARE(published->pollingSeconds, 15);
        QCOMPARE(PublishRequest::published({ { "result", QVariantMap { { "oid", "7002" } } } })->pollingSeconds, 0);
        QVERIFY(!PublishRequest::published({ { "result", QVariantMap { { "pd", 15 } } } }));
        QVERIFY(!PublishRequest::published({ { "result", "7003" } }));
    }

    void failures_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<PublishRequest::Failure>("failure");
        using F = PublishRequest::Failure;
        // A transport error and a code in the network range both map to NetworkToast whatever the
        // command; -3 is a rejected session; 3021 and 3022 both mean booking time; 7061 means
        // voice city; 3003 gets the generic publish-failed toast. The same code 100 maps by
        // command: popular destinations for GetDestList, nothing for UploadMyFromTo.
        QTest::newRow("network") << ServiceError::transportError(
            ServiceError::TransportCode::ConnectionFailure, ServiceCommand::PublishOrder, "x")
                                 << F::NetworkToast;
        QTest::newRow("code in the network range")
            << replyError(ServiceCommand::UploadMyFromTo, 500) << F::NetworkToast;
        QTest::newRow("rejected session") << replyError(ServiceCommand::PublishOrder, -3) << F::InvalidToken;
        QTest::newRow("service message") << replyError(ServiceCommand::PublishDateOrder, 2006) << F::ServiceMessage;
        QTest::newRow("booking time") << replyError(ServiceCommand::PublishDateOrder, 3021) << F::BookingTimeToast;
        QTest::newRow("booking time too") << replyError(ServiceCommand::PublishOrder, 3022) << F::BookingTimeToast;
        QTest::newRow("voice city") << replyError(ServiceCommand::PublishOrder, 7061) << F::VoiceCityToast;
        QTest::newRow("other refusal") << replyError(ServiceCommand::PublishOrder, 3003) << F::PublishFailedToast;
        QTest::newRow("popular destinations") << replyError(ServiceCommand::GetDestList, 100) << F::PopularDestinations;
        QTest::newRow("upload refused") << replyError(ServiceCommand::UploadMyFromTo, 100) << F::None;
    }

    void failures()
    {
        QFETCH(Error, error);
        QFETCH(PublishRequest::Failure, failure);
        QCOMPARE(PublishRequest::failure(error), failure);
    }

    void onlyRealPickUpsAreUploaded()
    {
        // Only the first row is a real place; the history placeholder and the entry with an empty
        // addr are left out of the upload.
        const QVariantList shown { QVariantMap { { "addr", "文三路" }, { "lat", 1 }, { "lng", 2 }, { "pin", 0 } },
            QVariantMap { { "addr", PublishRequest::kHistoryPlaceholder } }, QVariantMap { { "addr", "" } } };
        QCOMPARE(PublishRequest::uploadablePickUps(shown), QVariantList { shown.first() });
    }

    void savingADestination_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");
        // Pinned entries keep the front in their order. The saved text goes just behind them,
        // moving there if it is already remembered, and a pinned match moves to the very top. The
        // list holds at most five: with five pinned nothing is added, otherwise the last unpinned
        // entry drops out. Empty text changes nothing.
        QTest::newRow("new text behind the pinned")
            << QStringList { "P*", "U" } << "N" << QStringList { "P*", "N", "U" };
        QTest::newRow("remembered text behind the pinned")
            << QStringList { "P*", "U1", "U2" } << "U2" << QStringList { "P*", "U2", "U1" };
        QTest::newRow("pinned text to the top") << QStringList { "P1*", "P2*" } << "P2" << QStringList { "P2*", "P1*" };
        QTest::newRow("five pinned: not remembered")
            << QStringList { "A*", "B*", "C*", "D*", "E*" } << "N" << QStringList { "A*", "B*", "C*", "D*", "E*" };
        QTest::newRow("five entries: the last makes room")
            << QStringList { "A*", "B", "C", "D", "E" } << "N" << QStringList { "A*", "N", "B", "C", "D" };
        QTest::newRow("empty text") << QStringList { "A" } << "" << QStringList { "A" };
        QTest::newRow("first one") << QStringList {} << "N" << QStringList { "N" };
    }

    void savingADestination()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        QCOMPARE(shortForm(DestinationMemory::saveDestination(remembered(before), text)), after);
    }

    void shownListMergesPopularDestinations()
    {
        const QVariantList shown
            = DestinationMemory::shownList(remembered({ "西湖*", "火车站" }), { "西 湖", "机场 ", "火车站", "灵隐寺" });
        QCOMPARE(shortForm(shown), (QStringList { "西湖*", "火车站", "'机场'", "'灵隐寺'" }));
    }

    void olderDestinationsMoveOnce()
    {
        // convertDestLocation replaces the stored destination list with the string entries of
        // dest_local.plist, dropping the number 5, then deletes the file, so a second call changes
        // nothing. An unreadable file is deleted too and leaves the list as it was.
        TestEnvironment env;
        // A prior entry makes the replacement visible: 'kept' must not survive the conversion.
        PinHelper::setToAddr2(remembered({ "kept" }));
        const QString older = CnHelper::documentPath() + "/dest_local.plist";
        QVERIFY(PropertyList::writeFile(older, QVariantList { "西湖", 5, "机场" }));
        DestinationMemory::convertDestLocation();
        QCOMPARE(shortForm(PinHelper::getMutableToArray()), (QStringList { "西湖", "机场" }));
        QVERIFY(!QFile::exists(older));
        DestinationMemory::convertDestLocation();
        QCOMPARE(shortForm(PinHelper::getMutableToArray()), (QStringList { "西湖", "机场" }));

        QFile broken(older);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a property list");
        broken.close();
        DestinationMemory::convertDestLocation();
        QCOMPARE(shortForm(PinHelper::getMutableToArray()), (QStringList { "西湖", "机场" }));
        QVERIFY(!QFile::exists(older));
    }

    void cacheFilesAreNamedByDigest_data()
    {
        QTest::addColumn<QString>("city");
        QTest::newRow("a city") << "北京市";
        // City names that leave the folder, contain a slash, or are shaped like other stored files
        // must all map to a 32-hex-digit .plist name directly inside the document folder.
        QTest::newRow("leaves the folder") << "../x";
        QTest::newRow("the crash record") << "crashLog";
        QTest::newRow("an account file") << "setting_u1";
        QTest::newRow("a slash") << "a/b";
    }

    void cacheFilesAreNamedByDigest()
    {
        QFETCH(QString, city);
        TestEnvironment env;
        const QString path = DestinationMemory::cacheFile(city).value();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(CnHelper::documentPath()).absolutePath());
        QVERIFY(QFileInfo(path).fileName().contains(QRegularExpression("^[0-9a-f]{32}\\.plist$")));
        // writeCache keeps only the string items and returns them, and readCache then gives the
        // same list back.
        QCOMPARE(DestinationMemory::writeCache(city, QVariantList { "西湖", 3, "机场" }),
            std::optional(QStringList { "西湖", "机场" }));
        QCOMPARE(DestinationMemory::readCache(city), std::optional(QStringList { "西湖", "机场" }));
    }

    void cacheRefusals()
    {
        TestEnvironment env;
        // An empty city has no file name; reading a missing cache yields nothing, writing a map is
        // refused and the following read still finds nothing, and a cache file that holds a map
        // reads as nothing. writeCache with an empty city still returns the filtered list.
        QVERIFY(!DestinationMemory::cacheFile(""));
        QVERIFY(!DestinationMemory::readCache("北京市"));
        QVERIFY(!DestinationMemory::writeCache("北京市", QVariantMap { { "a", 1 } }));
        QVERIFY(!DestinationMemory::readCache("北京市"));
        QVERIFY(PropertyList::writeFile(DestinationMemory::cacheFile("杭州市").value(), QVariantMap { { "a", 1 } }));
        QVERIFY(!DestinationMemory::readCache("杭州市"));
        QCOMPARE(DestinationMemory::writeCache("", QVariantList { "x" }), std::optional(QStringList { "x" }));
    }
};

QTEST_GUILESS_MAIN(TestPublishRules)
#include "tst_publishrules.moc"
