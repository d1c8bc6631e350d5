/*
 * Calls the home screen's rule functions directly on hand-built inputs, with no window or service.
 * It checks next-step refusals and the order keys they write, and quick-call refusals and keys. It
 * also checks the re-send decision against a fixed clock, which reply failure each refusal maps
 * to, the step after a ride, and the number used to call a driver. Data-driven slots feed each
 * rule one row at a time.
 */
#include "foundation/net/ServiceError.h"
#include "ride/HomeReplyRules.h"
#include "ride/NextStepRules.h"
#include "ride/ReSendDecision.h"

#include <QTest>

#include <limits>

using namespace lantu;

// These enums must be registered as metatypes for addColumn and QFETCH to carry them in data rows.
Q_DECLARE_METATYPE(ReSendDecision::Action)
Q_DECLARE_METATYPE(HomeReplyRules::Failure)

namespace {

// Strips spaces first, as the rules expect. For example, " a b " becomes "ab", a two-character
// pick-up. The result is marked resolved for user "u1".
NextStepRules::PickUp pickUp(const QString& text, double lat = 30.2, double lng = 120.1)
{
    return { .text = NextStepRules::withoutSpaces(text), .lat = lat, .lng = lng, .resolved = true, .uid = "u1" };
}

// Builds the API refusal the service would send: the command number, a numeric code and a message.
Error refusal(ServiceCommand cmd, qint64 code)
{
    return ServiceError::apiError({ { "cmd", commandNumber(cmd) }, { "code", code }, { "msg", "m" } });
}

// A fixed time in milliseconds, so re-send cases don't hang on the real clock. kNow + 1200000 is
// exactly 1200 s ahead.
constexpr qint64 kNow = 1765500000000;

} // namespace

class TestHomeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextStepChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<bool>("confirmingVoice");
        QTest::addColumn<QString>("toast");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Once spaces are stripped, two letters pass with no toast; one letter is refused as too
        // short.
        QTest::newRow("two letters among spaces") << " a b " << 30.2 << 120.1 << false << "";
        QTest::newRow("one letter among spaces") << " a " << 30.2 << 120.1 << false << "起点地址太短啦";
        QTest::newRow("empty in text mode") << "" << 30.2 << 120.1 << false << "请输入起点";
        // While a voice request is being confirmed, empty text gets the location toast rather than
        // "请输入起点".
        QTest::newRow("empty while confirming a voice request")
            << "   " << 30.2 << 120.1 << true << "定位有误，请拖动地图调整起点位置";
        QTest::newRow("no point yet") << "文三路" << 0.0 << 0.0 << false
                                      << "无法获取当前地址，请移动地图调整自己的位置";
        // A latitude of 0.5 is refused even though the longitude is set, so one near-zero
        // coordinate is enough to refuse.
        QTest::newRow("half a point") << "文三路" << 0.5 << 120.0 << false
                                      << "无法获取当前地址，请移动地图调整自己的位置";
        // A latitude that is not a number is refused like a missing point.
        QTest::newRow("not a number") << "文三路" << nan << 120.0 << false
                                      << "无法获取当前地址，请移动地图调整自己的位置";
    }

    void nextStepChecks()
    {
        QFETCH(QString, text);
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(bool, confirmingVoice);
        QFETCH(QString, toast);
        // No refusal comes back as nullopt, and value_or turns that into the empty toast the
        // passing rows expect.
        QCOMPARE(NextStepRules::nextStepRefusal(pickUp(text, lat, lng), confirmingVoice).value_or(QString()), toast);
    }

    void nextStepKeys()
    {
        const QVariantMap before { { "to", "西湖" }, { "isresend", 1 } };
        NextStepRules::PickUp typed = pickUp(" 文三 路 ");
        // An unresolved pick-up writes isEditFromLocation 1; a resolved one writes 0.
        typed.resolved = false;
        const QVariantMap record = NextStepRules::withPickUpKeys(before, typed);
        QCOMPARE(record.value("from"), QVariant("文三路"));
        QCOMPARE(record.value("isEditFromLocation"), QVariant(1));
        QCOMPARE(record.value("flat"), QVariant(30.2));
        QCOMPARE(record.value("pid"), QVariant("u1"));
        // Keys already in the record, such as "to" and "isresend", pass through unchanged.
        QCOMPARE(record.value("isresend"), QVariant(1));
        QCOMPARE(NextStepRules::withPickUpKeys({}, pickUp("x")).value("isEditFromLocation"), QVariant(0));
    }

    void quickCallRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toast");
        // Quick calls use their own empty-text toast, "请输入起点地址", unlike the next step's "请输入起点".
        QTest::newRow("empty") << "  "
                               << "请输入起点地址";
        QTest::newRow("one letter") << " a "
                                    << "起点地址太短啦";
        QTest::newRow("fine") << "文三路"
                              << "";
    }

    void quickCallRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, toast);
        QCOMPARE(NextStepRules::quickCallRefusal(text).value_or(QString()), toast);
    }

    void quickCallKeys()
    {
        // A booked, voice, re-sent record becomes an immediate one: stime becomes 300000.0,
        // isnormalorder becomes true, issnd becomes 0, isresend is dropped, and "to" takes the
        // place's addr.
        const QVariantMap booked { { "stime", 1765509000000.0 }, { "isnormalorder", false }, { "issnd", 1 },
            { "tlat", 30.3 }, { "tlng", 120.3 }, { "isresend", 1 }, { "city", "北京市" } };
        const QVariantMap home { { "addr", "家" }, { "desc", "文三路90号" }, { "lat", 0 }, { "lng", 120.4 } };
        const QVariantMap record = NextStepRules::withQuickCallKeys(booked, pickUp("文三路"), home);
        QCOMPARE(record.value("stime"), QVariant(300000.0));
        QCOMPARE(record.value("isnormalorder"), QVariant(true));
        QCOMPARE(record.value("issnd"), QVariant(0));
        QCOMPARE(record.value("to"), QVariant("家"));
        // The home place has latitude 0, so the record keeps no tlat or tlng, not even the booked
        // ones.
        QVERIFY(!record.contains("tlat") && !record.contains("tlng"));
        QVERIFY(!record.contains("isresend"));
        QCOMPARE(record.value("isEditFromLocation"), QVariant(0));
        QCOMPARE(record.value("city"), QVariant("北京市"));
        const QVariantMap work { { "addr", "公司" }, { "lat", 30.5 }, { "lng", 120.5 } };
        // A place with both coordinates supplies the destination's tlng.
        QCOMPARE(NextStepRules::withQuickCallKeys({}, pickUp("文三路"), work).value("tlng"), QVariant(120.5));
    }

    void reSend_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<ReSendDecision::Action>("action");
        QTest::addColumn<QVariant>("stime");
        using A = ReSendDecision::Action;
        QTest::newRow("immediate text") << QVariantMap { { "stime", 300000.0 } } << A::PublishImmediate
                                        << QVariant(300000.0);
        // An integer stime of 300000 counts as immediate too and stays an integer.
        QTest::newRow("immediate voice") << QVariantMap { { "stime", 300000 }, { "issnd", 1 } } << A::PublishImmediate
                                         << QVariant(300000);
        // A booked voice request is never re-sent automatically: the action is Nothing.
        QTest::newRow("booked voice is not sent") << QVariantMap { { "stime", double(kNow + 3600000) }, { "issnd", 1 } }
                                                  << A::Nothing << QVariant(double(kNow + 3600000));
        // 1200 s ahead is the first value still published as a booking; 1199 s ahead is published
        // now with stime 600000.0.
        QTest::newRow("1200 s ahead") << QVariantMap { { "stime", double(kNow + 1200000) } } << A::PublishBooked
                                      << QVariant(double(kNow + 1200000));
        QTest::newRow("1199 s ahead goes now")
            << QVariantMap { { "stime", double(kNow + 1199000) } } << A::PublishNearBookingNow << QVariant(600000.0);
        QTest::newRow("passed") << QVariantMap { { "stime", double(kNow - 1000) } } << A::OpenPublishingScreen
                                << QVariant(double(kNow - 1000));
        // With no stime the record reads as long past, so the publishing screen opens and no stime
        // is added.
        QTest::newRow("no stime reads as 1970") << QVariantMap {} << A::OpenPublishingScreen << QVariant();
        // 600000.0 is the stime a near-booking re-send writes, so re-sending that record again
        // opens the screen instead of publishing.
        QTest::newRow("600000 left by a re-send")
            << QVariantMap { { "stime", 600000.0 } } << A::OpenPublishingScreen << QVariant(600000.0);
    }

    void reSend()
    {
        QFETCH(QVariantMap, record);
        QFETCH(ReSendDecision::Action, action);
        QFETCH(QVariant, stime);
        const ReSendDecision::Decision decision = ReSendDecision::decide(record, kNow);
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.record.value("stime"), stime);
        // Every decision marks the record as a re-send. The voice flag follows whether issnd is
        // nonzero.
        QCOMPARE(decision.record.value("isresend"), QVariant(1));
        if (action == ReSendDecision::Action::PublishNearBookingNow)
            QCOMPARE(decision.record.value("isnormalorder"), QVariant(true));
        QCOMPARE(decision.voice, record.value("issnd").toInt() != 0);
    }

    void failures_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<HomeReplyRules::Failure>("failure");
        using F = HomeReplyRules::Failure;
        const auto transport = [](ServiceCommand cmd) {
            return ServiceError::transportError(ServiceError::TransportCode::Authentication, cmd, "x");
        };
        // A transport error maps to Network whatever its command, even the ticker's.
        QTest::newRow("transport on a publication") << transport(ServiceCommand::PublishOrder) << F::Network;
        QTest::newRow("transport on the ticker counts as no command")
            << transport(ServiceCommand::GetInfoTextBeforePub) << F::Network;
        // Code 450 on the ticker is read as a network failure of the ticker, not as an empty
        // ticker.
        QTest::newRow("ticker refused in the network range")
            << refusal(ServiceCommand::GetInfoTextBeforePub, 450) << F::NetworkTicker;
        QTest::newRow("frozen") << refusal(ServiceCommand::GetNearbyDriversBefore, 1008) << F::AccountFreeze;
        QTest::newRow("rejected session") << refusal(ServiceCommand::PublishOrder, 2001) << F::InvalidToken;
        QTest::newRow("service message") << refusal(ServiceCommand::PublishOrder, 2006) << F::ServiceMessage;
        QTest::newRow("booking time") << refusal(ServiceCommand::PublishDateOrder, 3021) << F::BookingTime;
        QTest::newRow("other refusal") << refusal(ServiceCommand::PublishOrder, 3003) << F::PublishFailed;
        // With code 99, which matches no code rule, the failure depends only on the command.
        QTest::newRow("client configuration") << refusal(ServiceCommand::ClientConfig, 99) << F::ClientConfig;
        QTest::newRow("ticker refused") << refusal(ServiceCommand::GetInfoTextBeforePub, 99) << F::TickerEmpty;
        QTest::newRow("nearby taxis") << refusal(ServiceCommand::GetNearbyDriversBefore, 99) << F::NearbyTaxis;
        QTest::newRow("history upload") << refusal(ServiceCommand::UploadMyFromTo, 99) << F::Silent;
        QTest::newRow("advertisements") << refusal(ServiceCommand::GetAdHome, 99) << F::Silent;
        QTest::newRow("anything else") << refusal(ServiceCommand::UploadLocation, 99) << F::OtherToast;
    }

    void failures()
    {
        QFETCH(Error, error);
        QFETCH(HomeReplyRules::Failure, failure);
        QCOMPARE(HomeReplyRules::failure(error), failure);
    }

    void afterARide()
    {
        using A = HomeReplyRules::AfterRide;
        // A completed ride reports the position and an incomplete one offers a call. With no
        // "iscomplete" key at all, a re-send is offered.
        QCOMPARE(HomeReplyRules::afterRide({ { "iscomplete", true }, { "eval", 7 } }), A::ReportPosition);
        QCOMPARE(HomeReplyRules::afterRide({ { "iscomplete", false }, { "eval", 7 } }), A::OfferCall);
        QCOMPARE(HomeReplyRules::afterRide({ { "eval", 8 } }), A::OfferReSend);
    }

    void callingTheDriver_data()
    {
        QTest::addColumn<QVariant>("passenger");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        // With matching codes the number is dialled as is. With a passenger abroad, "+86" is
        // prefixed to the URL, and the shown text has no plus.
        QTest::newRow("both 86") << QVariant("86") << "86"
                                 << "tel://13800000000"
                                 << "13800000000";
        QTest::newRow("passenger from 852") << QVariant("852") << "86"
                                            << "tel://+8613800000000"
                                            << "8613800000000";
        // An empty driver code counts as 86.
        QTest::newRow("empty driver code is 86") << QVariant("852") << ""
                                                 << "tel://+8613800000000"
                                                 << "8613800000000";
        // With an unknown passenger code, the plain number is used even for a driver code of 852.
        QTest::newRow("passenger code unknown") << QVariant() << "852"
                                                << "tel://13800000000"
                                                << "13800000000";
    }

    void callingTheDriver()
    {
        QFETCH(QVariant, passenger);
        QFETCH(QString, driver);
        QFETCH(QString, url);
        QFETCH(QString, shown);
        // An invalid QVariant in the data row stands for an unknown passenger code and becomes
        // nullopt.
        const std::optional<QString> code
            = passenger.isValid() ? std::optional<QString>(passenger.toString()) : std::nullopt;
        const HomeReplyRules::Call call = HomeReplyRules::callDriver(code, driver, "13800000000");
        QCOMPARE(call.url, url);
        QCOMPARE(call.shown, shown);
    }
};

// These tests need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestHomeRules)
#include "tst_homerules.moc"
