#include "platform/Json.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/ConversationExtrasService.h"

#include <QGeoCoordinate>
#include <QTest>

using namespace lantu;

namespace {

ReceivedRequest request(ServiceCommand cmd, const QVariantMap& params)
{
    ReceivedRequest received;
    received.cmd = cmd;
    received.params = params;
    return received;
}

QVariantMap answer(ConversationExtrasService& service, ServiceCommand cmd, const QVariantMap& params = {})
{
    const std::optional<ScriptedReply> reply = service.reply(request(cmd, params));
    return reply ? Json::parseObject(reply->body).value_or(QVariantMap()) : QVariantMap();
}

double metresFrom(const QGeoCoordinate& pickup, const QVariantMap& reply)
{
    const QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    return pickup.distanceTo(QGeoCoordinate(result.value("lat").toDouble(), result.value("lng").toDouble()));
}

} // namespace

// The local test service's driver position and its steering.
class TestConversationExtrasService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void driverNearsThePickup();
    void steeredPositions();
};

void TestConversationExtrasService::driverNearsThePickup()
{
    TestEnvironment env;
    ConversationExtrasService service;
    const QGeoCoordinate pickup(39.95, 116.30);
    service.notePublication(
        request(ServiceCommand::PublishOrder, { { "lat", pickup.latitude() }, { "lng", pickup.longitude() } }));
    const QVariantMap oid { { "oid", "o1" } };
    QVERIFY(qAbs(metresFrom(pickup, answer(service, ServiceCommand::GetDriverLocation, oid)) - 1500) < 1);
    env.scheduler().advance(100'000);
    QVERIFY(qAbs(metresFrom(pickup, answer(service, ServiceCommand::GetDriverLocation, oid)) - 945) < 1);
    // Another order starts far away; the first one ends at the pick-up.
    QVERIFY(
        qAbs(metresFrom(pickup, answer(service, ServiceCommand::GetDriverLocation, { { "oid", "o2" } })) - 1500) < 1);
    env.scheduler().advance(1'000'000);
    QVERIFY(metresFrom(pickup, answer(service, ServiceCommand::GetDriverLocation, oid)) < 1);
}

void TestConversationExtrasService::steeredPositions()
{
    TestEnvironment env;
    ConversationExtrasService service;
    service.setDriverLocationCode(3014);
    QCOMPARE(answer(service, ServiceCommand::GetDriverLocation).value("code").toInt(), 3014);
    service.setDriverLocationCode(0);
    service.setDriverWithoutPosition(true);
    const QVariantMap reply = answer(service, ServiceCommand::GetDriverLocation);
    QCOMPARE(reply.value("code").toInt(), 0);
    QVERIFY(!reply.value("result").toMap().contains("lat"));
}

QTEST_GUILESS_MAIN(TestConversationExtrasService)
#include "tst_conversationextrasservice.moc"
