/*
 * Checks QuickPlacesService by calling reply() directly with hand-built ReceivedRequests, without
 * HTTP. reply() returns an optional ScriptedReply, and each test reads the `result` map from its
 * JSON body. Stored places and from/to histories are kept per pid.
 */
#include "tools/localservice/QuickPlacesService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace lantu;

namespace {

// pid is inserted after the params, so it overrides any pid given in them.
ReceivedRequest request(ServiceCommand cmd, const QString& pid, const QVariantMap& params = {})
{
    ReceivedRequest received;
    received.cmd = cmd;
    received.params = params;
    received.params.insert(QStringLiteral("pid"), pid);
    return received;
}

QVariantMap resultOf(const std::optional<ScriptedReply>& reply)
{
    // A missing reply reads as an empty result.
    return reply ? QJsonDocument::fromJson(reply->body).object().toVariantMap().value("result").toMap() : QVariantMap();
}

} // namespace

// Each passenger's uploads come back to that passenger only; a new one starts with a home and a work place,
// and a place deleted by an upload stays deleted.
class TestQuickPlacesService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesPerPassenger()
    {
        QuickPlacesService service;
        // A passenger with nothing uploaded gets one home and one work entry.
        const QVariantMap fresh = resultOf(service.reply(request(ServiceCommand::DownloadQuickTaxi, "1001")));
        QCOMPARE(fresh.value("homecfg").toList().size(), 1);
        QCOMPARE(fresh.value("workarray").toList().size(), 1);
        const QVariantList home { QVariantMap { { "addr", "家" }, { "lat", 39.9 }, { "lng", 116.4 } } };
        // This upload carries only homecfg; the check below shows the work list then comes back
        // empty.
        QVERIFY(service.reply(request(ServiceCommand::UploadQuickTaxi, "1001", { { "homecfg", home } })));
        const QVariantMap uploaded = resultOf(service.reply(request(ServiceCommand::DownloadQuickTaxi, "1001")));
        QCOMPARE(uploaded.value("homecfg").toList(), home);
        QVERIFY(uploaded.value("workarray").toList().isEmpty());
        // Another passenger still gets the untouched defaults.
        QCOMPARE(resultOf(service.reply(request(ServiceCommand::DownloadQuickTaxi, "1002"))), fresh);
    }

    void historiesPerPassenger()
    {
        QuickPlacesService service;
        const QVariantList from { QVariantMap { { "addr", "王府井" }, { "pin", 0 } } };
        QVERIFY(service.reply(request(ServiceCommand::UploadMyFromTo, "1001", { { "fromarray", from } })));
        QCOMPARE(resultOf(service.reply(request(ServiceCommand::DownloadMyFromTo, "1001"))).value("fromarray").toList(),
            from);
        QVERIFY(resultOf(service.reply(request(ServiceCommand::DownloadMyFromTo, "1002")))
                    .value("fromarray")
                    .toList()
                    .isEmpty());
        // Commands outside places and histories get no reply.
        QVERIFY(!service.reply(request(ServiceCommand::PublishOrder, "1001")));
    }
};

QTEST_MAIN(TestQuickPlacesService)
#include "tst_quickplacesservice.moc"
