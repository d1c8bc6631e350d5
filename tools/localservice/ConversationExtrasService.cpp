/*
 * Answers the driver-position, payment-order and share-text commands, and checks order texts
 * posted to the wallet gateway. notePublication must run after each publication reply, because
 * driverLocation looks up an order's pick-up point there. driverLocation fixes one Approach per
 * order on its first ask, then moves the driver toward that point on the Scheduler's monotonic
 * clock. payOrder joins quoted name="value" parts and signs them with an HMAC key drawn at
 * construction, so only this instance's signatures verify. gateway removes the signature and the
 * wallet's token, re-signs the rest and compares, then answers a return URL that carries a JSON
 * memo.
 */
#include "tools/localservice/ConversationExtrasService.h"

#include "platform/Json.h"
#include "platform/Scheduler.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace lantu {

namespace {

const QString kSignType = QStringLiteral("HMAC-SHA256");
const QString kPartner = QStringLiteral("2088000000000001");
const QString kSeller = QStringLiteral("pay@lantu.example");
// The status the gateway reports when an order's signature is missing or does not match.
constexpr qint64 kBadSignatureStatus = 4000;
// Degrees clockwise from north: the driver always stands on this bearing from the pick-up point,
// so it comes in from the north-east along one line.
constexpr double kApproachAzimuth = 45;

QString part(const QString& name, const QString& value)
{
    // For example, part("seller", "x") gives seller="x"; payOrder joins such parts with '&'.
    return QStringLiteral("%1=\"%2\"").arg(name, value);
}

// The signed part of an order text: everything before its signature, without the wallet's own token.
QString signedPart(const QString& orderText)
{
    // The pattern includes the leading '&', so removing it leaves the parts on either side joined
    // by one '&'.
    static const QRegularExpression token(QStringLiteral("&extern_token=\"[^\"]*\""));
    // section(..., 0, 0) keeps the text before the first "&sign=". For example,
    // a="1"&extern_token="t"&b="2"&sign="s" becomes a="1"&b="2". Without "&sign=", the whole text
    // is kept and only the token is stripped.
    return orderText.section(QStringLiteral("&sign="), 0, 0).remove(token);
}

QString returnUrl(const QString& scheme, const QString& status, const QString& message, const QString& result)
{
    // All three memo values are strings. The status arrives already formatted, e.g. "9000" or
    // "4000".
    const QVariantMap memo { { QStringLiteral("ResultStatus"), status }, { QStringLiteral("memo"), message },
        { QStringLiteral("result"), result } };
    const QByteArray json = Json::serialize(QVariantMap { { QStringLiteral("memo"), memo } });
    // The query is the percent-encoded JSON alone, with no name=, so every reserved character of
    // the JSON is escaped.
    return scheme + QStringLiteral("://safepay/?")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
}

} // namespace

ConversationExtrasService::ConversationExtrasService()
{
    // The key holds 16 random bytes, filled as four 32-bit words. It lives only as long as this
    // object, so an order signed before a restart fails at the gateway with 4000.
    m_signKey.resize(16);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(m_signKey.data()), 4);
}

std::optional<ScriptedReply> ConversationExtrasService::reply(const ReceivedRequest& request)
{
    // Any command not listed returns nullopt, which lets LocalHttpService::commandReply fall
    // through to the home data service.
    switch (request.cmd) {
    case ServiceCommand::GetDriverLocation:
        return driverLocation(request);
    case ServiceCommand::GetPayOrderInfo:
        return payOrder(request);
    case ServiceCommand::GetShareInfo:
        return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("sinfo"), kShareText } });
    default:
        return std::nullopt;
    }
}

void ConversationExtrasService::notePublication(const ReceivedRequest& request, const ScriptedReply& reply)
{
    // apiReply calls this after every command reply it builds, so it filters to the two publish
    // commands itself.
    if (request.cmd != ServiceCommand::PublishOrder && request.cmd != ServiceCommand::PublishDateOrder)
        return;
    bool latOk = false;
    bool lngOk = false;
    const QGeoCoordinate pickup(request.params.value(QStringLiteral("flat")).toDouble(&latOk),
        request.params.value(QStringLiteral("flng")).toDouble(&lngOk));
    // A missing, non-numeric or out-of-range "flat" or "flng" ignores the publication entirely and
    // keeps the previous latest point.
    if (!latOk || !lngOk || !pickup.isValid())
        return;
    // A valid point becomes the latest even when the reply names no order.
    m_latestPickup = pickup;
    // The order id comes from the reply, not the request. A reply without "oid" only updates the
    // latest point, and a repeated id overwrites its earlier pick-up.
    const QString orderId = reply.result().value(QStringLiteral("oid")).toString();
    if (!orderId.isEmpty())
        m_pickups.insert(orderId, pickup);
}

ScriptedReply ConversationExtrasService::driverLocation(const ReceivedRequest& request)
{
    // A refusal code takes precedence over the no-position switch.
    if (m_driverLocationCode != 0)
        return ScriptedReply::code(request.cmd, m_driverLocationCode, QStringLiteral("无法查看司机位置"));
    if (m_driverWithoutPosition)
        return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("lng"), 116.4 } });
    const QString orderId = request.params.value(QStringLiteral("oid")).toString();
    const qint64 now = Scheduler::instance()->monotonicNow();
    // The first ask for an order fixes its pick-up and start time, so later publications do not
    // move an approach already begun. An unknown order, or an empty "oid", takes the latest
    // publication's point, or the default point before any publication.
    auto approach = m_approaches.constFind(orderId);
    if (approach == m_approaches.constEnd())
        approach = m_approaches.insert(orderId, Approach { m_pickups.value(orderId, m_latestPickup), now });
    // The remaining distance shrinks linearly and is clamped at zero. At the default 5.55 m/s, 100
    // s after the first ask the driver is 1500 - 555 = 945 m away, and from about 270 s on it
    // stays at the pick-up point.
    const double metres = std::max(0.0, kStartMetres - m_pace * double(now - approach->startedAtMs) / 1000.0);
    const QGeoCoordinate driver = approach->pickup.atDistanceAndAzimuth(metres, kApproachAzimuth);
    return ScriptedReply::code(request.cmd, 0, QString(),
        QVariantMap { { QStringLiteral("lat"), driver.latitude() }, { QStringLiteral("lng"), driver.longitude() } });
}

ScriptedReply ConversationExtrasService::payOrder(const ReceivedRequest& request)
{
    // The refusal is checked before a serial is drawn, so a refused order uses no trade number and
    // leaves lastTradeNo unchanged.
    if (m_payOrderRefused)
        return ScriptedReply::code(request.cmd, kRefusedCode, kRefusedText);
    const qint64 serial = m_tradeNumbers.next();
    // The trade number is "T", then the order id, then the serial: oid "42" with serial 7 gives
    // "T427". The same serial also forms the extern_token.
    m_lastTradeNo = QStringLiteral("T%1%2").arg(request.params.value(QStringLiteral("oid")).toString()).arg(serial);
    // This map is the reply's result. Its keys differ from the names in the signed text
    // (partnerid, tno and notifyurl, where the text has partner, out_trade_no and notify_url), and
    // it carries no amount.
    QVariantMap order {
        { QStringLiteral("partnerid"), kPartner },
        { QStringLiteral("paccount"), kSeller },
        { QStringLiteral("tno"), m_lastTradeNo },
        { QStringLiteral("subject"), QStringLiteral("岚途打车车费") },
        { QStringLiteral("body"), QStringLiteral("支付给司机的车费") },
        { QStringLiteral("notifyurl"), QStringLiteral("http://127.0.0.1:%1/wallet/notify.htm").arg(m_port) },
        { QStringLiteral("extern_token"), QStringLiteral("ext-%1").arg(serial) },
        { QStringLiteral("signtype"), kSignType },
    };
    // The amount is passed through as the client sent it; it is empty when absent.
    const QString money = request.params.value(QStringLiteral("money")).toString();
    // The signed text has these parts in this order, with no extern_token and no sign. The gateway
    // re-signs signedPart of the posted order text, so that text must repeat the same parts,
    // spelling and order to verify.
    const QString text = QStringList { part(QStringLiteral("partner"), kPartner),
        part(QStringLiteral("seller"), kSeller), part(QStringLiteral("out_trade_no"), m_lastTradeNo),
        part(QStringLiteral("subject"), order.value(QStringLiteral("subject")).toString()),
        part(QStringLiteral("body"), order.value(QStringLiteral("body")).toString()),
        part(QStringLiteral("total_fee"), money),
        part(QStringLiteral("notify_url"), order.value(QStringLiteral("notifyurl")).toString()) }
                             .join(QLatin1Char('&'));
    order.insert(QStringLiteral("sign"), sign(text));
    return ScriptedReply::code(request.cmd, 0, QString(), order);
}

QString ConversationExtrasService::sign(const QString& text) const
{
    // The signature is Base64 of HMAC-SHA256 over the UTF-8 text. It is deterministic for a given
    // key, which is what lets the gateway verify by signing again.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), m_signKey, QCryptographicHash::Sha256).toBase64());
}

ScriptedReply ConversationExtrasService::gateway(const ReceivedRequest& request) const
{
    const QUrlQuery form(QString::fromUtf8(request.body));
    const QString order = form.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded);
    const QString scheme = form.queryItemValue(QStringLiteral("scheme"), QUrl::FullyDecoded);
    // This takes the text between the first &sign=" and the next quote: ...&sign="abc"&x gives
    // abc. Without &sign=" the result is empty.
    const QString givenSign = order.section(QStringLiteral("&sign=\""), 1).section(QLatin1Char('"'), 0, 0);
    QString url;
    // The signature is checked before the steered status, so a steered failure is reported only
    // for a well signed order.
    if (givenSign.isEmpty() || givenSign != sign(signedPart(order))) {
        url = returnUrl(scheme, QString::number(kBadSignatureStatus), QStringLiteral("订单签名错误"), QString());
    } else if (m_gatewayStatus != kSuccessStatus) {
        url = returnUrl(scheme, m_gatewayStatus, QStringLiteral("用户中途取消"), QString());
    } else {
        // The success result is the order's signed part plus a success flag. It is signed again
        // with the same key, and the wallet's extern_token stays stripped.
        const QString result = signedPart(order) + QStringLiteral("&success=\"true\"");
        url = returnUrl(scheme, m_gatewayStatus, QString(),
            result + QStringLiteral("&sign_type=\"%1\"&sign=\"%2\"").arg(kSignType, sign(result)));
    }
    return ScriptedReply::raw(url.toUtf8(), "text/plain; charset=utf-8");
}

} // namespace lantu
