/*
 * Runs the local HTTP test service on the loopback interface. Every request goes through one
 * missing handler, which records it with a sequence number and picks a reply by the request's
 * kind. The reply is then written at once, after a delay, or when the test releases it. API
 * requests are checked for a command, then a signature, then a session, before the test's reply
 * makers, its scripted replies and the chain of sub-services are tried. The chain's order decides
 * which service answers a command several could. m_sequence counts both arrivals and answers, so
 * arrivedAt and answeredAt order every event of a run.
 */
#include "tools/localservice/LocalHttpService.h"

#include "foundation/net/ServiceSettings.h"
#include "platform/Json.h"
#include "platform/Scheduler.h"
#include "platform/map/CoordinateConversion.h"
#include "tools/localservice/RegeoReply.h"
#include "tools/localservice/SignatureCheck.h"
#include "tools/localservice/TileRenderer.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpSocket>

namespace lantu {

namespace {

const QString kSignedInPath = QStringLiteral("/taxi/p/js.do");
const QString kPublicPath = QStringLiteral("/taxi/a/js.do");
const QString kFormPath = QStringLiteral("/taxi/p/form.do");
const QString kDownloadPath = QStringLiteral("/taxi/f/js.do");
const QString kRegeoPath = QStringLiteral("/v3/geocode/regeo");
const QString kTilePrefix = QStringLiteral("/tiles/");
const QString kPageSuffix = QStringLiteral(".htm");
const QString kAgreementPath = QStringLiteral("/yszc.htm");
// The app's review page ("给我们评分") and its web site (named in the shares), which the app finds on its API host.
const QString kReviewPath = QStringLiteral("/taxi/web/p/review.htm");
const QString kSitePath = QStringLiteral("/");
// The code a signed-in or form request gets when its token or idx does not match the session.
constexpr int kRejectedSessionCode = -3;

ReceivedRequest::Kind kindOf(QHttpServerRequest::Method method, const QString& path)
{
    // The first matching rule wins. A GET under /tiles/ that ends in .htm is a tile, and the
    // gateway is the only POST page. Paths compare exactly, so a path with an added trailing slash
    // is Unknown.
    const bool post = method == QHttpServerRequest::Method::Post;
    const bool get = method == QHttpServerRequest::Method::Get;
    if (post && path == kSignedInPath)
        return ReceivedRequest::Kind::SignedIn;
    if (post && path == kPublicPath)
        return ReceivedRequest::Kind::Public;
    if (post && path == kFormPath)
        return ReceivedRequest::Kind::Form;
    if (get && path == kDownloadPath)
        return ReceivedRequest::Kind::Download;
    if (get && path == kRegeoPath)
        return ReceivedRequest::Kind::Regeo;
    if (get && MapSearchService::handles(path))
        return ReceivedRequest::Kind::MapSearch;
    if (get && path.startsWith(kTilePrefix))
        return ReceivedRequest::Kind::Tile;
    if (get && (path.endsWith(kPageSuffix) || path == kSitePath || SignInService::handlesPage(path)))
        return ReceivedRequest::Kind::WebPage;
    if (post && ConversationExtrasService::handlesGateway(path))
        return ReceivedRequest::Kind::WebPage;
    return ReceivedRequest::Kind::Unknown;
}

QString fileKey(const QString& fileId, const QString& type)
{
    // File "abc" of type 2 keys as "abc/2". addFile and downloadReply must build the key the same
    // way.
    return fileId + QLatin1Char('/') + type;
}

ScriptedReply plain(int status, const QByteArray& text)
{
    return ScriptedReply::raw(text, "text/plain; charset=utf-8", status);
}

// The position of a reverse-geocoding request in map coordinates: "location" is longitude first, and
// "coordsys" "gps" marks WGS-84 (anything else is taken as the offset system the web service works in).
std::optional<QGeoCoordinate> regeoPoint(const ReceivedRequest& received)
{
    const QStringList parts = received.queryValue(QStringLiteral("location")).split(u',');
    bool longitudeOk = false;
    bool latitudeOk = false;
    const QGeoCoordinate point(parts.value(1).toDouble(&latitudeOk), parts.value(0).toDouble(&longitudeOk));
    if (parts.size() != 2 || !latitudeOk || !longitudeOk)
        return std::nullopt;
    if (received.queryValue(QStringLiteral("coordsys")) == QLatin1String("gps"))
        return CoordinateConversion::wgs84ToMap(point);
    // Any other coordsys, including an absent one, goes through the offset-system conversion.
    return CoordinateConversion::gcj02ToBd09(point);
}

} // namespace

LocalHttpService::LocalHttpService(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
    , m_mapSearch(CityData::builtIn())
    , m_home(CityData::builtIn())
    , m_menus(CityData::builtIn().city())
    , m_publishing(CityData::builtIn())
{
    // No routes are added here, so every request reaches handle.
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
    // A sign-in through either service sets the session that readCommand checks later requests
    // against.
    connect(&m_signIn, &SignInService::signedIn, this, &LocalHttpService::setSession);
    connect(&m_account, &AccountService::signedIn, this, &LocalHttpService::setSession);
}

LocalHttpService::~LocalHttpService() = default;

quint16 LocalHttpService::listen(quint16 port)
{
    // Port 0 lets the system choose. The port actually bound, or 0 if listening fails, is passed
    // to every service that builds local addresses, so listen must come before requests that need
    // those addresses.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    m_signIn.setPort(m_port);
    m_account.setPort(m_port);
    m_home.setPort(m_port);
    m_promotion.setPort(m_port);
    m_extras.setPort(m_port);
    return m_port;
}

void LocalHttpService::setReply(ServiceCommand cmd, const ScriptedReply& reply)
{
    m_replies.insert(cmd, reply);
}

void LocalHttpService::clearReply(ServiceCommand cmd)
{
    m_replies.remove(cmd);
}

// For the same command, a maker takes precedence over a scripted reply.
void LocalHttpService::setReplyMaker(ServiceCommand cmd, ReplyMaker maker)
{
    m_replyMakers.insert(cmd, std::move(maker));
}

void LocalHttpService::clearReplies()
{
    // This clears both per-command tables only. The regeo, map search, tile and file overrides and
    // the set pages stay.
    m_replies.clear();
    m_replyMakers.clear();
}

void LocalHttpService::setRegeoReply(const std::optional<ScriptedReply>& reply)
{
    // nullopt restores the built-in answer; the same holds for the three setters below.
    m_regeoReply = reply;
}

void LocalHttpService::setMapSearchReply(const std::optional<ScriptedReply>& reply)
{
    m_mapSearchReply = reply;
}

void LocalHttpService::setTileReply(const std::optional<ScriptedReply>& reply)
{
    m_tileReply = reply;
}

void LocalHttpService::setFileReply(const std::optional<ScriptedReply>& reply)
{
    m_fileReply = reply;
}

void LocalHttpService::setSession(const QString& token, int idx)
{
    m_session = qMakePair(token, idx);
}

void LocalHttpService::clearSession()
{
    m_session.reset();
}

void LocalHttpService::addFile(const QString& fileId, int type, const QByteArray& data, const QByteArray& contentType)
{
    // The type becomes its decimal text, so a query of type=02 does not find a file added with
    // type 2.
    m_files.insert(fileKey(fileId, QString::number(type)), qMakePair(data, contentType));
}

void LocalHttpService::setPage(const QString& path, const ScriptedReply& reply)
{
    // A page set here beats every built-in page, the wallet gateway included.
    m_pages.insert(path, reply);
}

ScriptedReply LocalHttpService::htmlPage(
    const QString& title, const QString& text, const QList<QPair<QString, QString>>& links)
{
    // The title, text and link parts are all HTML-escaped.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width\"><title>")
        + title.toHtmlEscaped() + QStringLiteral("</title></head><body><h3>") + title.toHtmlEscaped()
        + QStringLiteral("</h3><p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
    int index = 0;
    for (const auto& [address, linkText] : links) {
        // Links get the ids link0, link1, … in list order.
        html += QStringLiteral("<p><a id=\"link%1\" href=\"%2\">%3</a></p>")
                    .arg(QString::number(index++), address.toHtmlEscaped(), linkText.toHtmlEscaped());
    }
    html += QStringLiteral("</body></html>");
    return ScriptedReply::raw(html.toUtf8(), "text/html; charset=utf-8");
}

QList<ReceivedRequest> LocalHttpService::receivedCommand(ServiceCommand cmd) const
{
    QList<ReceivedRequest> matching;
    // The copies are in arrival order. A request still being answered shows whatever answeredAt it
    // had at the time of the call.
    for (const ReceivedRequest& request : m_received) {
        if (request.cmd == cmd)
            matching.append(request);
    }
    return matching;
}

QList<ReceivedRequest> LocalHttpService::deferred() const
{
    QList<ReceivedRequest> waiting;
    // Held requests come first, in hold order, then the delayed ones in m_delayed's order.
    for (const Held& held : m_held)
        waiting.append(held.request);
    for (const auto& [arrival, request] : m_delayed)
        waiting.append(request);
    return waiting;
}

void LocalHttpService::releaseHeld()
{
    std::list<Held> held;
    // The whole list is taken before any reply is written, so m_held is already empty while
    // answering. answer drops an entry whose connection has closed without writing to it.
    held.swap(m_held);
    for (Held& entry : held)
        answer(*entry.responder, entry.socket, entry.reply, entry.request.arrivedAt);
}

void LocalHttpService::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    ReceivedRequest received = record(request);
    // The arrival number is drawn before the reply is built and is stored with the request, so
    // answer can find this record by it later.
    received.arrivedAt = ++m_sequence;
    // The reply is built before the request is recorded, so a reply maker calling receivedCommand
    // does not see the current request.
    const ScriptedReply reply = replyFor(received);
    const quint64 arrival = received.arrivedAt;
    const ServiceCommand cmd = received.cmd;
    // Recording happens before the signal, so a connected slot already finds the request in
    // receivedCommand.
    m_received.append(received);
    Q_EMIT requestReceived(cmd);

    // A guarded pointer lets answer tell whether the connection closed while the reply waited.
    const QPointer<QTcpSocket> socket = responder.socket();
    // When a reply sets both hold and delay, hold wins.
    if (reply.hold) {
        m_held.push_back(
            Held { std::make_unique<QHttpServerResponder>(std::move(responder)), socket, reply, received });
    } else if (reply.delayMs > 0) {
        // The responder moves into shared ownership so the timer's lambda can carry it.
        auto delayed = std::make_shared<QHttpServerResponder>(std::move(responder));
        // The request is listed in m_delayed, for deferred(), until its timer fires.
        m_delayed.emplace(arrival, received);
        Scheduler::instance()->singleShot(reply.delayMs, this, [this, delayed, socket, reply, arrival] {
            m_delayed.erase(arrival);
            answer(*delayed, socket, reply, arrival);
        });
    } else {
        answer(responder, socket, reply, arrival);
    }
}

ReceivedRequest LocalHttpService::record(const QHttpServerRequest& request) const
{
    ReceivedRequest received;
    received.path = request.url().path();
    received.kind = kindOf(request.method(), received.path);
    // The method is stored as the enum key name, e.g. "Get", which is why replyFor compares it
    // case-insensitively with "GET".
    received.method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    received.query = request.query();
    received.contentType = request.value("Content-Type");
    received.body = request.body();
    // readCommand depends on kind, so kind must be set first.
    readCommand(received);
    return received;
}

void LocalHttpService::readCommand(ReceivedRequest& received) const
{
    const qint32 multiplier = ServiceSettings::signMultiplier();
    const QByteArray sign = received.queryValue(QStringLiteral("sign")).toLatin1();
    switch (received.kind) {
    case ReceivedRequest::Kind::SignedIn:
    case ReceivedRequest::Kind::Public:
        // A body that is not a JSON object leaves cmd at its default, which apiReply answers with
        // 400. The signature is still checked, over the raw body bytes.
        if (const std::optional<QVariantMap> envelope = Json::parseObject(received.body)) {
            received.cmd = commandOf(*envelope);
            received.hasRequestMember = envelope->contains(QStringLiteral("request"));
            received.params = envelope->value(QStringLiteral("request")).toMap();
        }
        received.signatureValid = SignatureCheck::isValid(received.body, sign, multiplier);
        break;
    case ReceivedRequest::Kind::Form: {
        const FormBody form = FormBody::parse(received.contentType, received.body);
        received.isMultipart = form.isMultipart;
        received.formFields = form.fields;
        received.files = form.files;
        received.cmd = commandOf({ { QStringLiteral("cmd"), form.value(QStringLiteral("cmd")) } });
        // Every field except cmd becomes a parameter; when a name repeats, the last value wins.
        for (const auto& [key, value] : form.fields) {
            if (key != QLatin1String("cmd"))
                received.params.insert(key, value);
        }
        // Form requests are signed over a fixed text from ServiceSettings, not over their body.
        received.signatureValid = SignatureCheck::isValid(ServiceSettings::formSignText(), sign, multiplier);
        break;
    }
    default:
        break;
    }
    // Public requests never get a session check.
    const bool signedIn
        = received.kind == ReceivedRequest::Kind::SignedIn || received.kind == ReceivedRequest::Kind::Form;
    if (signedIn && m_session) {
        // Both must match: with session ("t1", 3), only token=t1 together with idx=3 is accepted.
        received.sessionValid = received.queryValue(QStringLiteral("token")) == m_session->first
            && received.query.hasQueryItem(QStringLiteral("idx"))
            && received.queryValue(QStringLiteral("idx")) == QString::number(m_session->second);
    }
}

ScriptedReply LocalHttpService::replyFor(const ReceivedRequest& received)
{
    switch (received.kind) {
    case ReceivedRequest::Kind::SignedIn:
    case ReceivedRequest::Kind::Public:
    case ReceivedRequest::Kind::Form:
        return apiReply(received);
    case ReceivedRequest::Kind::Download:
        return downloadReply(received);
    case ReceivedRequest::Kind::Regeo:
        return regeoReply(received);
    case ReceivedRequest::Kind::MapSearch:
        return mapSearchReply(received);
    case ReceivedRequest::Kind::Tile:
        return tileReply(received);
    case ReceivedRequest::Kind::WebPage:
        return pageReply(received);
    case ReceivedRequest::Kind::Unknown:
        break;
    }
    // An Unknown GET of the promotion icon's path still gets the icon bytes; anything else is 404.
    if (received.method.compare("GET", Qt::CaseInsensitive) == 0 && received.path == PromotionService::kIconPath)
        return ScriptedReply::raw(PromotionService::iconBytes(), "image/png");
    return plain(404, "not found");
}

ScriptedReply LocalHttpService::apiReply(const ReceivedRequest& received)
{
    // The checks run in a fixed order: command, signature, session, then the publishing service's
    // refusal. Any rejection here skips the notePublication calls below, so a refused publication
    // leaves no pick-up or waiting state behind.
    if (received.cmd == ServiceCommand {})
        return plain(400, "no command");
    if (!received.signatureValid)
        return plain(403, "bad signature");
    if (!received.sessionValid)
        return ScriptedReply::code(received.cmd, kRejectedSessionCode, QStringLiteral("invalid token"));
    // The publishing refusal is checked before makers and scripted replies, so a steered refusal
    // beats a scripted reply.
    if (std::optional<ScriptedReply> refused = m_publishing.refusalReply(received))
        return *refused;
    ScriptedReply reply = commandReply(received);
    // The notes run on whichever reply was chosen, scripted ones included, so a scripted
    // publication reply carrying an "oid" still registers its pick-up.
    m_extras.notePublication(received, reply);
    m_waiting.notePublication(received, reply);
    m_menus.noteReply(received, reply);
    return reply;
}

ScriptedReply LocalHttpService::commandReply(const ReceivedRequest& received)
{
    // The first answer found wins: the test's makers, then scripted replies, the token check, and
    // the sub-services in this fixed order. Moving a service changes who answers a command two
    // services both take, such as cancel, which history answers only when steered.
    if (const auto maker = m_replyMakers.constFind(received.cmd); maker != m_replyMakers.constEnd())
        return (*maker)(received);
    if (const auto scripted = m_replies.constFind(received.cmd); scripted != m_replies.constEnd())
        return *scripted;
    if (received.cmd == ServiceCommand::VerifyToken)
        return m_tokenCheck.reply(received, m_signIn);
    if (std::optional<ScriptedReply> places = m_quickPlaces.reply(received))
        return *places;
    if (std::optional<ScriptedReply> history = m_history.reply(received))
        return *history;
    if (std::optional<ScriptedReply> publishing = m_publishing.reply(received))
        return *publishing;
    if (std::optional<ScriptedReply> waiting = m_waiting.reply(received))
        return *waiting;
    if (const auto account = m_account.reply(received))
        return *account;
    if (std::optional<ScriptedReply> signIn = m_signIn.reply(received))
        return *signIn;
    if (std::optional<ScriptedReply> menus = m_menus.reply(received))
        return *menus;
    if (std::optional<ScriptedReply> promotion = m_promotion.reply(received))
        return *promotion;
    if (std::optional<ScriptedReply> extras = m_extras.reply(received))
        return *extras;
    // A command no service takes gets a bare code 0.
    return m_home.reply(received).value_or(ScriptedReply::code(received.cmd, 0));
}

ScriptedReply LocalHttpService::downloadReply(const ReceivedRequest& received) const
{
    // When set, the file override answers every download, whether or not the file exists.
    if (m_fileReply)
        return *m_fileReply;
    const auto file = m_files.constFind(
        fileKey(received.queryValue(QStringLiteral("fileId")), received.queryValue(QStringLiteral("type"))));
    if (file == m_files.constEnd())
        return plain(404, "no such file");
    return ScriptedReply::raw(file->first, file->second);
}

ScriptedReply LocalHttpService::regeoReply(const ReceivedRequest& received) const
{
    // The key is checked before the override, so an overridden reply still needs the right key.
    if (received.queryValue(QStringLiteral("key")) != ServiceSettings::regeoKey()) {
        return ScriptedReply::json(QVariantMap {
            { QStringLiteral("status"), QStringLiteral("0") },
            { QStringLiteral("info"), QStringLiteral("INVALID_USER_KEY") },
            { QStringLiteral("infocode"), QStringLiteral("10001") },
        });
    }
    if (m_regeoReply)
        return *m_regeoReply;
    const std::optional<QGeoCoordinate> point = regeoPoint(received);
    if (!point) {
        return ScriptedReply::json(QVariantMap {
            { QStringLiteral("status"), QStringLiteral("0") },
            { QStringLiteral("info"), QStringLiteral("INVALID_PARAMS") },
            { QStringLiteral("infocode"), QStringLiteral("20000") },
        });
    }
    return ScriptedReply::json(RegeoReply::compose(CityData::builtIn(), *point));
}

ScriptedReply LocalHttpService::mapSearchReply(const ReceivedRequest& received) const
{
    if (m_mapSearchReply)
        return *m_mapSearchReply;
    return ScriptedReply::raw(m_mapSearch.answer(received.path, received.query), "application/json");
}

ScriptedReply LocalHttpService::tileReply(const ReceivedRequest& received)
{
    if (m_tileReply)
        return *m_tileReply;
    // A path such as /tiles/15/26980/12400.png gives z 15, x 26980 and y 12400. A last part
    // without ".png" leaves ok[2] false, and the tile is refused.
    const QStringList parts = received.path.mid(kTilePrefix.size()).split(u'/');
    const QString row = parts.value(2);
    bool ok[3] = {};
    const int z = parts.value(0).toInt(&ok[0]);
    const int x = parts.value(1).toInt(&ok[1]);
    const int y = row.endsWith(QLatin1String(".png")) ? row.chopped(4).toInt(&ok[2]) : 0;
    const QString scaleText = received.queryValue(QStringLiteral("scale"));
    // An absent scale means 1; a non-numeric one becomes 0 and is passed on as it is.
    const int scale = scaleText.isEmpty() ? 1 : scaleText.toInt();
    // The renderer is built on the first tile request and kept for the rest of the run.
    if (!m_tiles)
        m_tiles = std::make_unique<TileRenderer>(CityData::builtIn());
    const std::optional<QByteArray> png
        = parts.size() == 3 && ok[0] && ok[1] && ok[2] ? m_tiles->png(z, x, y, scale) : std::nullopt;
    if (!png)
        return plain(404, "no such tile");
    ScriptedReply reply = ScriptedReply::raw(*png, "image/png");
    // 604800 seconds is seven days.
    reply.cacheControl = QByteArrayLiteral("max-age=604800");
    return reply;
}

ScriptedReply LocalHttpService::pageReply(const ReceivedRequest& received)
{
    const auto page = m_pages.constFind(received.path);
    if (page != m_pages.constEnd())
        return *page;
    if (ConversationExtrasService::handlesGateway(received.path))
        return m_extras.gateway(received);
    if (SignInService::handlesPage(received.path))
        return m_signIn.page(received);
    if (received.path == kAgreementPath) {
        return htmlPage(QStringLiteral("软件许可及服务协议"),
            QStringLiteral(
                "欢迎使用岚途打车。请您在使用本软件前仔细阅读本协议。您使用本软件即表示您已阅读并同意本协议的全部"
                "条款。我们会依照本协议保护您的个人信息，仅在提供打车服务所必需的范围内使用您的手机号码和位置。"));
    }
    if (received.path == kReviewPath) {
        return htmlPage(QStringLiteral("给我们评分"),
            QStringLiteral(
                "感谢您使用岚途打车！这是本地测试服务的评分页面，正式服务在这里打开应用商店里岚途打车的评分。"));
    }
    if (received.path == kSitePath)
        return htmlPage(QStringLiteral("岚途打车"), QStringLiteral("岚途打车，一路有我。这是本地测试服务的网站首页。"));
    // Any other page is titled with its last path segment; /taxi/web/ad/101.htm gives "101.htm".
    return htmlPage(received.path.section(QLatin1Char('/'), -1), QStringLiteral("本地测试页面"));
}

void LocalHttpService::answer(
    QHttpServerResponder& responder, const QPointer<QTcpSocket>& socket, const ScriptedReply& reply, quint64 arrival)
{
    // When the client has gone, nothing is written and answeredAt is not set, so the record shows
    // the request as unanswered.
    if (!socket || !socket->isOpen())
        return;
    // The scripted status is cast unchecked to the responder's status code.
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    if (reply.cacheControl.isEmpty()) {
        responder.write(reply.body, { { QByteArrayLiteral("Content-Type"), reply.contentType } }, status);
    } else {
        responder.write(reply.body,
            { { QByteArrayLiteral("Content-Type"), reply.contentType },
                { QByteArrayLiteral("Cache-Control"), reply.cacheControl } },
            status);
    }
    // The record is matched by arrival number, which is unique because m_sequence only grows.
    for (ReceivedRequest& request : m_received) {
        if (request.arrivedAt == arrival)
            request.answeredAt = ++m_sequence;
    }
}

} // namespace lantu
