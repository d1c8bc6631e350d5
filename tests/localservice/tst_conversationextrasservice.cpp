/*
 * Checks the driver position that ConversationExtrasService gives for a GetDriverLocation request.
 * Publications are fed in through notePublication, as the app's publish request together with its
 * reply carrying the order id. The reply's result lat and lng are read back as a coordinate. The
 * environment's scheduler drives the clock, so the distance after each advance is exact to within
 * a metre.
 */
#include "platform/Json.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/ConversationExtrasService.h"

#include <QGeoCoordinate>
#include <QTest>

#include <algorithm>

using namespace lantu;

namespace {

ReceivedRequest request(ServiceCommand cmd, const QVariantMap& params)
{
    ReceivedRequest received;
    received.cmd = cmd;
    received.params = params;
    return received;
}

// A missing reply, or a body that is not a JSON object, gives an empty map, so a missing field
// reads as 0.
QVariantMap answer(ConversationExtrasService& service, ServiceCommand cmd, const QVariantMap& params = {})
{
    const std::optional<ScriptedReply> reply = service.reply(request(cmd, params));
    return reply ? Json::parseObject(reply->body).value_or(QVariantMap()) : QVariantMap();
}

QGeoCoordinate positionOf(const QVariantMap& reply)
{
    const QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    return QGeoCoordinate(result.value("lat").toDouble(), result.value("lng").toDouble());
}

double metresFrom(const QGeoCoordinate& pickup, const QVariantMap& reply)
{
    return pickup.distanceTo(positionOf(reply));
}

// A publication of the pick-up as the app sends it, answered with the order id.
void publish(ConversationExtrasService& service, ServiceCommand cmd, const QVariant& lat, const QVariant& lng,
    const QString& orderId)
{
    // The pick-up travels as flat and flng in the request, and the order id as oid in a code-0
    // reply, so the service has to pair the two.
    service.notePublication(request(cmd, { { "flat", lat }, { "flng", lng } }),
        ScriptedReply::code(cmd, 0, QString(), QVariantMap { { "oid", orderId }, { "pd", 15 } }));
}

} // namespace

// The local test service's driver position and its steering.
class TestConversationExtrasService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void driverNearsThePickup_data();
    void driverNearsThePickup();
    void eachOrderKeepsItsPickup();
    void steeredPositions();
};

void TestConversationExtrasService::driverNearsThePickup_data()
{
    QTest::addColumn<QVariant>("lat");
    QTest::addColumn<QVariant>("lng");
    // Both rows carry the same pick-up, once as numbers and once as texts, and must give the same
    // track.
    QTest::newRow("typed request (JSON numbers)") << QVariant(39.95) << QVariant(116.30);
    QTest::newRow("spoken request (form texts)") << QVariant("39.95") << QVariant("116.30");
}

// At the conversation's pace of asking, the driver comes nearer at every answer, from the north-east, and
// then stays at the pick-up of the publication, as the app sends it.
void TestConversationExtrasService::driverNearsThePickup()
{
    QFETCH(QVariant, lat);
    QFETCH(QVariant, lng);
    TestEnvironment env;
    ConversationExtrasService service;
    const QGeoCoordinate pickup(39.95, 116.30);
    publish(service, ServiceCommand::PublishOrder, lat, lng, "o1");
    const QVariantMap oid { { "oid", "o1" } };
    const QVariantMap first = answer(service, ServiceCommand::GetDriverLocation, oid);
    QVERIFY(qAbs(metresFrom(pickup, first) - ConversationExtrasService::kStartMetres) < 1);
    QVERIFY(qAbs(pickup.azimuthTo(positionOf(first)) - 45) < 0.5);
    double before = ConversationExtrasService::kStartMetres;
    for (int poll = 1; poll <= 15; ++poll) {
        env.scheduler().advance(20'000);
        const double metres = metresFrom(pickup, answer(service, ServiceCommand::GetDriverLocation, oid));
        // Each 20 s poll closes kMetresPerSecond × 20 metres and clamps at zero. The 300 s in
        // total must bring the driver within a metre.
        const double expected = std::max(
            0.0, ConversationExtrasService::kStartMetres - ConversationExtrasService::kMetresPerSecond * 20 * poll);
        QVERIFY2(qAbs(metres - expected) < 1, qPrintable(QString::number(metres)));
        // The metres < 1 case lets the clamped polls repeat zero without failing.
        QVERIFY(metres < before || metres < 1);
        before = metres;
    }
    QVERIFY(before < 1);
}

// Each order's driver heads for the pick-up its publication sent, whichever order is asked about first; an
// order the service did not publish (one of its earlier start) heads for the latest publication's.
void TestConversationExtrasService::eachOrderKeepsItsPickup()
{
    TestEnvironment env;
    ConversationExtrasService service;
    const QGeoCoordinate first(39.95, 116.30);
    const QGeoCoordinate later(39.90, 116.45);
    publish(service, ServiceCommand::PublishDateOrder, 39.95, 116.30, "o1");
    publish(service, ServiceCommand::PublishOrder, 39.90, 116.45, "o2");
    // Both answers are 1500 m off although 100 s have passed since publishing, so the approach is
    // timed from an order's first question. Asking about o2 first shows that the later publication
    // does not replace o1's pick-up.
    env.scheduler().advance(100'000);
    QVERIFY(
        qAbs(metresFrom(later, answer(service, ServiceCommand::GetDriverLocation, { { "oid", "o2" } })) - 1500) < 1);
    QVERIFY(
        qAbs(metresFrom(first, answer(service, ServiceCommand::GetDriverLocation, { { "oid", "o1" } })) - 1500) < 1);
    env.scheduler().advance(100'000);
    // Another 100 s brings o1 from 1500 m to 945 m, which is 555 m closer.
    QVERIFY(qAbs(metresFrom(first, answer(service, ServiceCommand::GetDriverLocation, { { "oid", "o1" } })) - 945) < 1);
    // o9 was never published; since this is its first question, it starts 1500 m from the latest
    // publication's pick-up.
    QVERIFY(
        qAbs(metresFrom(later, answer(service, ServiceCommand::GetDriverLocation, { { "oid", "o9" } })) - 1500) < 1);
}

void TestConversationExtrasService::steeredPositions()
{
    TestEnvironment env;
    ConversationExtrasService service;
    // Without a publication or an order id, the steered code comes back as the reply's code.
    service.setDriverLocationCode(3014);
    QCOMPARE(answer(service, ServiceCommand::GetDriverLocation).value("code").toInt(), 3014);
    service.setDriverLocationCode(0);
    // With the code back at 0, the reply succeeds but its result carries no position.
    service.setDriverWithoutPosition(true);
    const QVariantMap reply = answer(service, ServiceCommand::GetDriverLocation);
    QCOMPARE(reply.value("code").toInt(), 0);
    QVERIFY(!reply.value("result").toMap().contains("lat"));
}

QTEST_GUILESS_MAIN(TestConversationExtrasService)
#include "tst_conversationextrasservice.moc"
