/*
 * Checks the local HTTP service that stands in for the app's server: request signatures, routing
 * by path to public (`a`), session (`p`), file (`f`) and unknown endpoints, and scripted and held
 * replies. It also covers form and multipart parsing, file downloads, reverse geocoding, map
 * search keys, tiles and web pages. Most tests create a TestEnvironment and a LocalHttpService,
 * then drive the port returned by listen() through a Client that blocks until each reply finishes.
 * Helpers build the `{"cmd", "request"}` JSON envelope and a percent-encoded `sign` query for a
 * body. service.received() keeps every request in arrival order, so the tests inspect it after
 * sending.
 */
#include "foundation/net/RequestSign.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/Json.h"
#include "platform/map/MapSearchReply.h"
#include "platform/map/MapSettings.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/AccountService.h"
#include "tools/localservice/FormBody.h"
#include "tools/localservice/LocalHttpService.h"
#include "tools/localservice/SignatureCheck.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace lantu;

namespace {

// One finished HTTP exchange; status stays 0 when the reply carries no HTTP status code, since
// toInt() of an invalid QVariant gives 0.
struct Answer
{
    int status = 0;
    QByteArray body;
};

// Synchronous HTTP client bound to one local port: every call sends, then waits for the reply
// before returning.
class Client final
{
public:
    explicit Client(quint16 port)
        : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port))
    {
    }

    Answer post(const QString& pathAndQuery, const QByteArray& body, const QByteArray& type = "application/json")
    {
        // Strict parsing takes the already percent-encoded sign query as written instead of
        // letting QUrl repair it.
        QNetworkRequest request(QUrl(m_base + pathAndQuery, QUrl::StrictMode));
        request.setRawHeader("Content-Type", type);
        return wait(m_manager.post(request, body));
    }

    Answer get(const QString& pathAndQuery)
    {
        return wait(m_manager.get(QNetworkRequest(QUrl(m_base + pathAndQuery, QUrl::StrictMode))));
    }

private:
    // Waits at most 5 s for finished; on a timeout the answer holds whatever status and bytes the
    // reply has so far, usually status 0. deleteLater frees the reply once control returns to the
    // event loop.
    static Answer wait(QNetworkReply* reply)
    {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(5000);
        Answer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
        reply->deleteLater();
        return answer;
    }

    QString m_base;
    // One manager serves every request of this client.
    QNetworkAccessManager m_manager;
};

// Signs the text with makeRequestSign's default extra arguments, then percent-encodes the result
// so it can travel as a query value.
QString signQuery(const QByteArray& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(makeRequestSign(text))));
}

// The `request` key is written only when one is given, so envelope(ServiceCommand::GetCityConfig)
// serializes just the command number.
QByteArray envelope(ServiceCommand cmd, const std::optional<QVariantMap>& request = std::nullopt)
{
    QVariantMap object { { "cmd", commandNumber(cmd) } };
    if (request)
        object.insert("request", *request);
    return Json::serialize(object);
}

// Decimal text of the command number, used as a form field value.
QByteArray number(ServiceCommand cmd)
{
    return QByteArray::number(commandNumber(cmd));
}

// A body that is not a JSON object gives an empty map, so later value() lookups return invalid
// variants and the comparisons fail instead of crashing.
QVariantMap replyOf(const Answer& answer)
{
    return Json::parseObject(answer.body).value_or(QVariantMap());
}

} // namespace

class TestLocalHttpService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows pair a text with the multiplier passed to both signing and checking: JSON, UTF-8
    // outside ASCII, an empty text, a four-byte text and a negative multiplier.
    void acceptsTheClientsSignatures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint32>("multiplier");
        QTest::newRow("json") << QByteArray(R"({"cmd":1,"request":{"a":"b"}})") << 131;
        QTest::newRow("non-ascii") << QByteArray("{\"msg\":\"你好，世界\xf0\x9f\x9a\x95\"}") << 131;
        QTest::newRow("empty") << QByteArray() << 131;
        QTest::newRow("smallest hash") << QByteArray("\x80\x00\x00\x00", 4) << 256;
        QTest::newRow("negative multiplier") << QByteArray("abcdef") << -7;
    }

    void acceptsTheClientsSignatures()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint32, multiplier);
        // Twenty rounds, each with a new makeRandomDigits() value, so many different signs for the
        // same text must all pass.
        for (int i = 0; i < 20; ++i) {
            const QByteArray sign = makeRequestSign(text, makeRandomDigits(), multiplier);
            // The failing sign is printed as the failure message.
            QVERIFY2(SignatureCheck::isValid(text, sign, multiplier), sign.constData());
        }
    }

    // Each row alters one known-good sign for the text `{"cmd":10031}` and multiplier 131; the row
    // names say which part each change hits.
    void refusesAlteredSignatures_data()
    {
        QTest::addColumn<QByteArray>("sign");
        const QByteArray good = "2f405573bb2daf038792e6809eeb4fe90828e3f88b5084e0cb08";
        QByteArray digit = good;
        // Flips character 3 between '0' and '1', so the result always differs from the good sign
        // whatever that character was.
        digit[3] = digit[3] == '0' ? '1' : '0';
        QTest::newRow("digest changed") << digit;
        QTest::newRow("xor part changed") << QByteArray(good).replace(34, 1, "3");
        QTest::newRow("crc changed") << QByteArray(good).replace(42, 1, "0");
        QTest::newRow("length field wrong") << QByteArray(good).replace(32, 2, "07");
        // chopped(2) drops the last two characters, and "07" takes their place.
        QTest::newRow("tail length wrong") << good.chopped(2) + "07";
        QTest::newRow("cut short") << good.left(36);
        // The good sign has lowercase letters, so toUpper() changes it, and the check must refuse
        // it.
        QTest::newRow("upper case") << good.toUpper();
        QTest::newRow("empty") << QByteArray();
    }

    void refusesAlteredSignatures()
    {
        QFETCH(QByteArray, sign);
        const QByteArray text = R"({"cmd":10031})";
        // First confirms the unaltered sign passes, so each row's refusal comes from its
        // alteration alone.
        QVERIFY(SignatureCheck::isValid(text, "2f405573bb2daf038792e6809eeb4fe90828e3f88b5084e0cb08", 131));
        QVERIFY(!SignatureCheck::isValid(text, sign, 131));
        // The same good sign must not pass for a different text.
        QVERIFY(
            !SignatureCheck::isValid(R"({"cmd":10032})", "2f405573bb2daf038792e6809eeb4fe90828e3f88b5084e0cb08", 131));
    }

    // Public requests need a matching sign and a command; session requests also need the token and
    // idx set by setSession.
    void answersByPathSignatureAndSession()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        const QByteArray body = envelope(ServiceCommand::GetUserProfile, QVariantMap { { "pid", "u1" } });

        // A signed public POST is answered with status 200 and echoes the command with code 0.
        Answer answer = client.post("/taxi/a/js.do?sign=" + signQuery(body), body);
        QCOMPARE(answer.status, 200);
        QCOMPARE(commandOf(replyOf(answer)), ServiceCommand::GetUserProfile);
        QCOMPARE(replyOf(answer).value("code").toInt(), 0);

        // Sign of other text gives 403, no sign gives 403, a signed body without `cmd` gives 400,
        // an unknown path segment gives 404, and GET on the public path gives 404.
        QCOMPARE(client.post("/taxi/a/js.do?sign=" + signQuery("other"), body).status, 403);
        QCOMPARE(client.post("/taxi/a/js.do", body).status, 403);
        const QByteArray noCommand = R"({"request":{}})";
        QCOMPARE(client.post("/taxi/a/js.do?sign=" + signQuery(noCommand), noCommand).status, 400);
        QCOMPARE(client.post("/taxi/x/js.do", body).status, 404);
        QCOMPARE(client.get("/taxi/a/js.do").status, 404);

        // After setSession("tok", 5) the `p` path answers code 0 only when both token and idx
        // match; a wrong idx or token answers code -3.
        service.setSession("tok", 5);
        const QString signedIn = "/taxi/p/js.do?token=%1&idx=%2&sign=" + signQuery(body);
        QCOMPARE(replyOf(client.post(signedIn.arg("tok", "5"), body)).value("code").toInt(), 0);
        QCOMPARE(replyOf(client.post(signedIn.arg("tok", "6"), body)).value("code").toInt(), -3);
        QCOMPARE(replyOf(client.post(signedIn.arg("other", "5"), body)).value("code").toInt(), -3);

        // Nine requests were sent: one at 149, five at 154–159 and three at 163–165. Index 1 is
        // the wrongly signed post, index 4 the `/taxi/x/` path and index 8 the wrong token.
        const QList<ReceivedRequest> received = service.received();
        QCOMPARE(received.size(), 9);
        QCOMPARE(received[0].kind, ReceivedRequest::Kind::Public);
        QVERIFY(received[0].signatureValid);
        QVERIFY(!received[1].signatureValid);
        QCOMPARE(received[4].kind, ReceivedRequest::Kind::Unknown);
        QVERIFY(!received[8].sessionValid);
    }

    // A null setting means no override: the default and an unrecognised answer give code 100 and
    // no version. The other rows give code 0 and a version relative to the reported 2.3.0; "
    // Newer" expects surrounding space and case to be ignored.
    void updateCheckAnswers_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("version");
        QTest::newRow("default") << QString() << 100 << QString();
        QTest::newRow("unknown answer") << "later" << 100 << QString();
        QTest::newRow("same") << "same" << 0 << "2.3.0";
        QTest::newRow("newer") << " Newer" << 0 << "2.3.1";
        QTest::newRow("older") << "older" << 0 << "2.2.9";
    }

    // Unless its setting says otherwise, the service has nothing newer than the version the app reports.
    void updateCheckAnswers()
    {
        QFETCH(QString, setting);
        QFETCH(int, code);
        QFETCH(QString, version);
        TestEnvironment env;
        // isNull() tells the "default" row apart from rows that set a value.
        if (!setting.isNull())
            AppSettings::setOverride(AccountService::kUpdateKey, setting);
        LocalHttpService service;
        Client client(service.listen());
        // The expected versions in the rows are counted from this cliver.
        const QByteArray body = envelope(ServiceCommand::CheckUpdate, QVariantMap { { "cliver", "2.3.0" } });
        const QVariantMap reply = replyOf(client.post("/taxi/a/js.do?sign=" + signQuery(body), body));
        QCOMPARE(reply.value("code").toInt(), code);
        QCOMPARE(reply.value("result").toMap().value("ver").toString(), version);
    }

    // A new passenger's profile agrees with the sign-in's record (no rides yet); each order whose rating the
    // service took counts one ride, once; a refused rating counts none.
    void profileCountsRatedRides()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        const auto ask = [&](ServiceCommand cmd, const QVariantMap& request) {
            const QByteArray body = envelope(cmd, request);
            return replyOf(client.post("/taxi/a/js.do?sign=" + signQuery(body), body));
        };
        // Reads the ride count from the passenger profile of pid u1.
        const auto rides = [&] {
            return ask(ServiceCommand::GetUserProfile, { { "pid", "u1" } }).value("result").toMap().value("taxicount");
        };
        QCOMPARE(rides(), QVariant(0));
        // The first rating of order 71 is accepted with code 0.
        QCOMPARE(ask(ServiceCommand::CommentService, { { "oid", "71" }, { "comment", 1 } }).value("code"), QVariant(0));
        // A second rating of the same order; the count check below shows it adds no ride.
        ask(ServiceCommand::CommentService, { { "oid", "71" }, { "comment", 2 } });
        QCOMPARE(rides(), QVariant(1));
        // From here on, ratings are refused with code 3004, so order 72's rating must leave the
        // count at 1.
        service.history().setRefusal(ServiceCommand::CommentService, HistoryService::Refusal { .code = 3004 });
        ask(ServiceCommand::CommentService, { { "oid", "72" }, { "comment", 1 } });
        QCOMPARE(rides(), QVariant(1));
    }

    // Answered or refused, the history's commands get the protocol's whole envelope.
    void historyRepliesCarryTheWholeEnvelope_data()
    {
        QTest::addColumn<ServiceCommand>("cmd");
        QTest::addColumn<qint64>("refusedWith");
        QTest::newRow("a rating") << ServiceCommand::CommentService << qint64(0);
        QTest::newRow("a deletion") << ServiceCommand::CloseOrder << qint64(0);
        QTest::newRow("a refused rating") << ServiceCommand::CommentService << qint64(3011);
        QTest::newRow("a refused deletion") << ServiceCommand::CloseOrder << qint64(2001);
        QTest::newRow("a refused cancel") << ServiceCommand::CancelOrder << qint64(3003);
    }

    void historyRepliesCarryTheWholeEnvelope()
    {
        QFETCH(ServiceCommand, cmd);
        QFETCH(qint64, refusedWith);
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        // A zero means no refusal is set, and the expected code is then 0.
        if (refusedWith)
            service.history().setRefusal(cmd, HistoryService::Refusal { .code = refusedWith });
        // Every command gets the same request map; keys a command does not use are carried along
        // unchanged.
        const QByteArray body = envelope(cmd, QVariantMap { { "oid", "71" }, { "comment", 1 } });
        const QVariantMap reply = replyOf(client.post("/taxi/a/js.do?sign=" + signQuery(body), body));
        // QVariantMap::keys() comes back sorted, so this exact list also proves there are no extra
        // keys.
        QCOMPARE(reply.keys(), (QStringList { "cmd", "code", "msg", "result" }));
        QCOMPARE(commandOf(reply), cmd);
        QCOMPARE(reply.value("code").toLongLong(), refusedWith);
        // `msg` must be a string and `result` a map even when the command is refused.
        QCOMPARE(reply.value("msg").typeId(), QMetaType::QString);
        QCOMPARE(reply.value("result").typeId(), QMetaType::QVariantMap);
    }

    void scriptedRepliesAndHeldRequests()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        // The scripted reply replaces the normal answer for this command: code 1008, msg "frozen"
        // and a one-item result list.
        service.setReply(ServiceCommand::GetCityConfig,
            ScriptedReply::code(ServiceCommand::GetCityConfig, 1008, "frozen", QVariantList { 1 }));
        const QByteArray body = envelope(ServiceCommand::GetCityConfig);
        const QVariantMap reply = replyOf(client.post("/taxi/a/js.do?sign=" + signQuery(body), body));
        QCOMPARE(reply.value("code").toInt(), 1008);
        QCOMPARE(reply.value("msg"), QVariant("frozen"));
        QCOMPARE(reply.value("result").toList().size(), 1);

        // A held reply keeps the request open until releaseHeld().
        ScriptedReply held = ScriptedReply::code(ServiceCommand::GetCityConfig, 0);
        held.hold = true;
        service.setReply(ServiceCommand::GetCityConfig, held);
        // A separate manager is used because Client::wait would block for up to 5 s; this reply
        // must stay pending while the service is inspected.
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/taxi/a/js.do?sign=%2").arg(service.port()).arg(signQuery(body))));
        request.setRawHeader("Content-Type", "application/json");
        QNetworkReply* pending = manager.post(request, body);
        // QTRY_COMPARE runs the event loop until the service reports the request as held.
        QTRY_COMPARE(service.heldCount(), 1);
        QVERIFY(!pending->isFinished());
        // While held, the recorded request has no answer time yet.
        QCOMPARE(service.received().last().answeredAt, quint64(0));
        service.releaseHeld();
        QTRY_VERIFY(pending->isFinished());
        QCOMPARE(pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(service.received().last().answeredAt > service.received().last().arrivedAt);
        // The reply has finished, so it can be deleted directly.
        delete pending;
    }

    void formsAreReadWithTheirFiles()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        // The form endpoint's sign covers ServiceSettings::formSignText() rather than the body.
        const QString query = "/taxi/p/form.do?token=t&idx=1&sign=" + signQuery(ServiceSettings::formSignText());

        // URL-encoded decoding: "+" becomes a space, %26 becomes & and %3D becomes =, so msg reads
        // "a b&c="; `empty=` yields an empty string.
        client.post(query, "cmd=" + number(ServiceCommand::SendMessage) + "&msg=a+b%26c%3D&empty=",
            "application/x-www-form-urlencoded; charset=utf-8");
        // The boundary is quoted and comes after a charset parameter, and the file name holds a
        // semicolon inside quotes. The file data is "\r\n--XyZ-not-a-boundary": the blank line
        // after the headers ends them, and the CRLF before "--XyZ--" belongs to the closing
        // delimiter.
        const QByteArray multipart = "--XyZ\r\nContent-Disposition: form-data; name=\"cmd\"\r\n\r\n"
            + number(ServiceCommand::PublishOrder)
            + "\r\n"
              "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a;b.jpg\"\r\n"
              "Content-Type: image/jpeg\r\n\r\n\r\n--XyZ-not-a-boundary\r\n"
              "--XyZ--\r\n";
        client.post(query, multipart, "multipart/form-data; charset=utf-8; boundary=\"XyZ\"");

        const QList<ReceivedRequest> received = service.received();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].cmd, ServiceCommand::SendMessage);
        QCOMPARE(received[0].params.value("msg"), QVariant("a b&c="));
        QCOMPARE(received[0].params.value("empty"), QVariant(""));
        QVERIFY(received[0].signatureValid);
        QCOMPARE(received[1].cmd, ServiceCommand::PublishOrder);
        QVERIFY(received[1].isMultipart);
        QCOMPARE(received[1].files.size(), 1);
        QCOMPARE(received[1].files[0].fileName, QString("a;b.jpg"));
        QCOMPARE(received[1].files[0].data, QByteArray("\r\n--XyZ-not-a-boundary"));
    }

    // addFile registers id f1 under type 2.
    void downloadsAndReverseGeocoding()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        service.addFile("f1", 2, "#!AMR\nvoice", "audio/amr");
        const Answer file = client.get("/taxi/f/js.do?fileId=f1&type=2");
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, QByteArray("#!AMR\nvoice"));
        // The same id with type 1 is not found, so a file is looked up by both id and type.
        QCOMPARE(client.get("/taxi/f/js.do?fileId=f1&type=1").status, 404);

        // A point on Wangfujing street (WGS-84, longitude first) and one in Hangzhou, outside the city data.
        const QString regeo = "/v3/geocode/regeo?location=%1&extensions=all&output=json&key=%2&coordsys=gps";
        // The regeo query takes longitude first and must carry the default regeo key.
        const QVariantMap answer
            = replyOf(client.get(regeo.arg("116.410900,39.910000", ServiceSettings::kDefaultRegeoKey)));
        QCOMPARE(answer.value("info"), QVariant("OK"));
        const QVariantMap component = answer.value("regeocode").toMap().value("addressComponent").toMap();
        QCOMPARE(component.value("city"), QVariant("北京市"));
        QCOMPARE(component.value("district"), QVariant("东城区"));
        QCOMPARE(component.value("streetNumber").toMap().value("street"), QVariant("王府井大街"));
        QCOMPARE(component.value("neighborhood").toMap().value("name"), QVariant("王府井"));
        QVERIFY(!answer.value("regeocode").toMap().value("pois").toList().isEmpty());

        // A point outside the city data still answers OK, but `city` comes back as an empty list
        // rather than a string.
        const QVariantMap far = replyOf(client.get(regeo.arg("120.1,30.2", ServiceSettings::kDefaultRegeoKey)));
        QCOMPARE(far.value("info"), QVariant("OK"));
        QCOMPARE(
            far.value("regeocode").toMap().value("addressComponent").toMap().value("city"), QVariant(QVariantList()));
        // A wrong key answers INVALID_USER_KEY, and the request is still recorded as Regeo.
        QCOMPARE(replyOf(client.get(regeo.arg("120.1,30.2", "wrong"))).value("info"), QVariant("INVALID_USER_KEY"));
        QCOMPARE(service.received().last().kind, ReceivedRequest::Kind::Regeo);
    }

    // The home screen's commands: taxis on the streets around a position in the city, the ticker's texts,
    // a client configuration and the city's advertisements with pages of their own; nothing far away.
    void homeData()
    {
        TestEnvironment env;
        LocalHttpService service;
        // The port is kept to check that advertisement links point back at this service.
        const quint16 port = service.listen();
        Client client(port);
        const auto ask = [&](ServiceCommand cmd, const QVariantMap& request) {
            const QByteArray body = envelope(cmd, request);
            return replyOf(client.post("/taxi/a/js.do?sign=" + signQuery(body), body)).value("result");
        };
        // QGeoCoordinate takes latitude first.
        const QGeoCoordinate wangfujing(39.9135, 116.4108);
        const QVariantMap here { { "lat", wangfujing.latitude() }, { "lng", wangfujing.longitude() } };
        // At least four taxis must come back, each within 1500 m of the asked point.
        const QVariantList taxis = ask(ServiceCommand::GetNearbyDriversBefore, here).toMap().value("dripos").toList();
        QVERIFY(taxis.size() >= 4);
        for (const QVariant& taxi : taxis) {
            const QGeoCoordinate at(taxi.toMap().value("lat").toDouble(), taxi.toMap().value("lng").toDouble());
            QVERIFY2(at.distanceTo(wangfujing) < 1500, qPrintable(at.toString()));
        }
        // The ticker's first text counts the taxis from the same query; with 4 taxis it reads
        // "您附近有4辆空车".
        QCOMPARE(ask(ServiceCommand::GetInfoTextBeforePub, here).toList().first(),
            QVariant(QString("您附近有%1辆空车").arg(taxis.size())));
        const QVariantMap config = ask(ServiceCommand::ClientConfig, { { "pid", "u1" }, { "city", "北京市" } }).toMap();
        QCOMPARE(config.value("money"), QVariant("5"));
        const QVariantList ads
            = ask(ServiceCommand::GetAdHome, QVariantMap { { "city", "北京市" } }).toMap().value("advinfo").toList();
        QCOMPARE(ads.size(), 2);
        QCOMPARE(ads.first().toMap().value("interval"), QVariant(5));
        // The advertisement URL must use this service's port, and its path must be served with
        // status 200.
        const QUrl page(ads.first().toMap().value("advurl").toString());
        QCOMPARE(page.port(), int(port));
        QCOMPARE(client.get(page.path()).status, 200);

        // In Hangzhou there are no taxis and no advertisements, and the ticker holds one text.
        const QVariantMap hangzhou { { "lat", 30.25 }, { "lng", 120.16 } };
        QVERIFY(ask(ServiceCommand::GetNearbyDriversBefore, hangzhou).toMap().value("dripos").toList().isEmpty());
        QCOMPARE(ask(ServiceCommand::GetInfoTextBeforePub, hangzhou).toList().size(), 1);
        QVERIFY(ask(ServiceCommand::GetAdHome, QVariantMap { { "city", "杭州市" } })
                    .toMap()
                    .value("advinfo")
                    .toList()
                    .isEmpty());
    }

    // The map search service checks its key before it answers.
    void mapSearchKey()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        // Unlike the regeo query, this location puts latitude first.
        const QString reverse = "/place/v1/reverse?location=39.915,116.404&key=%1";
        QCOMPARE(replyOf(client.get(reverse.arg(MapSettings::kDefaultSearchKey))).value("status"), QVariant(0));
        // A refused key answers with status MapSearchReply::KeyRefused and no `result` field.
        const QVariantMap refused = replyOf(client.get(reverse.arg("0123")));
        QCOMPARE(refused.value("status"), QVariant(qint64(MapSearchReply::KeyRefused)));
        QVERIFY(!refused.contains("result"));
        QCOMPARE(service.received().last().kind, ReceivedRequest::Kind::MapSearch);
    }

    // Tiles come as PNG of 256 points at the asked scale and may be cached; a tile outside the world is not
    // found.
    void mapTiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("pixels");
        // scale=2 doubles the 256-point tile to 512 pixels.
        QTest::newRow("Tiananmen at 15, twice the pixels") << "/tiles/15/26979/12415.png?scale=2" << 200 << 512;
        QTest::newRow("far from the city") << "/tiles/4/2/3.png" << 200 << 256;
        // At zoom 3 there are 2^3 = 8 columns, numbered 0 to 7, so column 8 lies outside the
        // world.
        QTest::newRow("column beyond the world") << "/tiles/3/8/0.png" << 404 << 0;
        QTest::newRow("not a number") << "/tiles/15/x/12415.png" << 404 << 0;
        // A scale of 9 is refused with 404.
        QTest::newRow("scale too large") << "/tiles/15/26979/12415.png?scale=9" << 404 << 0;
    }
    void mapTiles()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(int, pixels);
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        const Answer tile = client.get(path);
        QCOMPARE(tile.status, status);
        // Every tile request is recorded as Tile, the refused ones too.
        QCOMPARE(service.received().last().kind, ReceivedRequest::Kind::Tile);
        if (status != 200)
            return;
        const QImage image = QImage::fromData(tile.body, "PNG");
        QCOMPARE(image.size(), QSize(pixels, pixels));
    }

    void webPagesByPath()
    {
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        // A built-in page is served by its exact path.
        const Answer agreement = client.get("/yszc.htm");
        QCOMPARE(agreement.status, 200);
        QVERIFY(agreement.body.contains("<title>软件许可及服务协议</title>"));
        // An unknown page under /taxi/web/p/ gets a generic page titled with its file name.
        QVERIFY(client.get("/taxi/web/p/level.htm?idx=1&token=t").body.contains("<title>level.htm</title>"));

        // htmlPage escapes the body text ("<b>" becomes "&lt;b&gt;") and link hrefs (& becomes
        // &amp;), and numbers links from link0.
        service.setPage(
            "/taxi/web/p/level.htm", LocalHttpService::htmlPage("等级", "<b>", { { "/next.htm?a=1&b=2", "下一页" } }));
        const Answer set = client.get("/taxi/web/p/level.htm?idx=1");
        QVERIFY(set.body.contains("<title>等级</title><"));
        QVERIFY(set.body.contains("&lt;b&gt;"));
        QVERIFY(set.body.contains(R"(<a id="link0" href="/next.htm?a=1&amp;b=2">下一页</a>)"));
        // setPage also takes a raw reply, here status 503 with plain text.
        service.setPage("/broken.htm", ScriptedReply::raw("down", "text/plain", 503));
        QCOMPARE(client.get("/broken.htm").status, 503);
        // Paths match exactly, so ".html" is not the ".htm" page.
        QCOMPARE(client.get("/yszc.html").status, 404);
        QCOMPARE(service.received().first().kind, ReceivedRequest::Kind::WebPage);
    }

    // The pages of the app's own that it finds on the service's host: the review page and the web site.
    void pagesOfTheApp_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("review") << "/taxi/web/p/review.htm"
                                << "给我们评分";
        QTest::newRow("web site") << "/"
                                  << "岚途打车";
    }

    void pagesOfTheApp()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        TestEnvironment env;
        LocalHttpService service;
        Client client(service.listen());
        const Answer page = client.get(path);
        QCOMPARE(page.status, 200);
        // The title is compared as UTF-8 bytes against the raw body.
        QVERIFY(page.body.contains(QStringLiteral("<title>%1</title>").arg(title).toUtf8()));
        QCOMPARE(service.received().last().kind, ReceivedRequest::Kind::WebPage);
    }
};

QTEST_MAIN(TestLocalHttpService)
#include "tst_localhttpservice.moc"
