/*
 * Answers the sign-in commands and serves the wallet sign-in pages of the local test service.
 * Mobile sign-in runs in two steps: verifyCode issues a six-digit code per mobile text, and
 * startUse consumes it and hands out a session for the passenger found or created by passengerFor.
 * Wallet sign-in runs through walletParams, which signs the gateway parameters with a key made per
 * instance, then gatewayPage, which checks that signature and issues a one-use ticket, then
 * returnPage, which turns the ticket into a token. verifyWalletToken or walletCallback then answer
 * through walletAnswer. Passengers live in m_passengers by pid, m_pidByMobile and m_walletBindings
 * point into it, and every session emits signedIn with its token and index.
 */
#include "tools/localservice/SignInService.h"

#include "tools/localservice/PassengerIds.h"
#include "tools/localservice/PassengerMenuService.h"
#include "tools/localservice/PassengerNames.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace lantu {

namespace {

// Codes of refused requests, returned in the reply's "code" together with a short message.
constexpr qint64 kWrongRegionFormat = 1001;
constexpr qint64 kNotAccepted = 1002;
constexpr qint64 kNoCode = 1003;
constexpr qint64 kWrongCode = 1004;
const QString kGatewayService = QStringLiteral("user.auth.quick.login");
const QString kPartnerId = QStringLiteral("2088100000000001");
const QString kSignType = QStringLiteral("HMAC-SHA256");

// Fills bytes / 4 random 32-bit words and returns them as hex, two characters per byte: 16 bytes
// give 32 characters and 8 give 16.
QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toHex());
}

// Reads a field of the request's params as text; a missing field gives an empty string.
QString param(const ReceivedRequest& request, const char* key)
{
    return request.params.value(QLatin1String(key)).toString();
}

// A mobile text "code#number" of a region this service knows, as its two parts.
std::optional<std::pair<QString, QString>> splitMobile(const QString& mobileText)
{
    // Mainland numbers are "86#" followed by 1 and ten more digits; Hong Kong numbers are "852#"
    // followed by at least seven digits. Anything else, such as a mainland number of ten digits,
    // gives nothing.
    static const QRegularExpression mainland(QStringLiteral("^86#(1[0-9]{10})$"));
    static const QRegularExpression hongKong(QStringLiteral("^852#([0-9]{7,})$"));
    if (const QRegularExpressionMatch match = mainland.match(mobileText); match.hasMatch())
        return std::make_pair(QStringLiteral("86"), match.captured(1));
    if (const QRegularExpressionMatch match = hongKong.match(mobileText); match.hasMatch())
        return std::make_pair(QStringLiteral("852"), match.captured(1));
    return std::nullopt;
}

ScriptedReply htmlReply(const QString& title, const QString& body)
{
    // Only the title is escaped here. The body is inserted as given, so callers build it from
    // paragraph and link, which escape their own text.
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width\"><title>")
        + title.toHtmlEscaped() + QStringLiteral("</title></head><body><h3>") + title.toHtmlEscaped()
        + QStringLiteral("</h3>") + body + QStringLiteral("</body></html>");
    return ScriptedReply::raw(html.toUtf8(), "text/html; charset=utf-8");
}

QString paragraph(const QString& text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString link(int index, const QString& address, const QString& text)
{
    // Each link carries a numbered id so a page reader can find it; every page here uses index 0.
    return QStringLiteral("<p><a id=\"link%1\" href=\"%2\">%3</a></p>")
        .arg(QString::number(index), address.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

SignInService::SignInService(QObject* parent)
    : QObject(parent)
    , m_gatewayKey(randomHex(16).toLatin1())
{
}

std::optional<ScriptedReply> SignInService::reply(const ReceivedRequest& request)
{
    // Commands other than these six get no reply from here.
    switch (request.cmd) {
    case ServiceCommand::GetVerifyCode:
        return verifyCode(request);
    case ServiceCommand::StartUse:
        return startUse(request);
    case ServiceCommand::SetName:
        return setName(request);
    case ServiceCommand::GetAliWapLoginParam:
        return walletParams(request);
    case ServiceCommand::VerifyAliQuickLogin:
        return verifyWalletToken(request);
    case ServiceCommand::AliWalletCallbackLogin:
        return walletCallback(request);
    default:
        return std::nullopt;
    }
}

ScriptedReply SignInService::verifyCode(const ReceivedRequest& request)
{
    const QString mobileText = param(request, "mob");
    if (!splitMobile(mobileText))
        return ScriptedReply::code(request.cmd, kWrongRegionFormat, QStringLiteral("wrong number for the region"));
    // Zero-padded to six digits, so bounded(1000000) giving 4821 becomes "004821". A new request
    // for the same mobile text replaces the earlier code.
    const QString code
        = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    m_codes.insert(mobileText, code);
    // The code is handed out only through this signal; the reply itself carries no code.
    Q_EMIT codeIssued(mobileText, code);
    return ScriptedReply::code(request.cmd, 0);
}

ScriptedReply SignInService::startUse(const ReceivedRequest& request)
{
    const QString mobileText = param(request, "mob");
    const auto mobile = splitMobile(mobileText);
    if (!mobile)
        return ScriptedReply::code(request.cmd, kWrongRegionFormat, QStringLiteral("wrong number for the region"));
    // Checks run in this order: region format, then whether a code was sent, then whether it
    // matches. A wrong code leaves the stored one in place for a retry; only a match removes it.
    const QString expected = m_codes.value(mobileText);
    if (expected.isEmpty())
        return ScriptedReply::code(request.cmd, kNoCode, QStringLiteral("no code was sent"));
    if (expected != param(request, "verify"))
        return ScriptedReply::code(request.cmd, kWrongCode, QStringLiteral("wrong code"));
    m_codes.remove(mobileText);
    const Passenger& passenger = passengerFor(mobile->second, mobile->first);
    const QString walletUserId = param(request, "aliuid");
    // A wallet user id sent along binds that wallet account to the passenger, so a later wallet
    // sign-in finds them.
    if (!walletUserId.isEmpty())
        m_walletBindings.insert(walletUserId, passenger.pid);
    return sessionReply(request.cmd, passenger.pid);
}

std::optional<ScriptedReply> SignInService::setName(const ReceivedRequest& request)
{
    // An unknown pid gets no reply from here rather than an error code.
    const auto passenger = m_passengers.find(param(request, "pid"));
    if (passenger == m_passengers.end())
        return std::nullopt;
    passenger->name = param(request, "name");
    PassengerNames::store(passenger->pid, passenger->name);
    return ScriptedReply::code(request.cmd, 0);
}

SignInService::Passenger& SignInService::passengerFor(const QString& number, const QString& countryCode)
{
    // Keys use the same "code#number" form as the mobile texts, so a number seen before maps
    // straight to its pid.
    const QString key = countryCode + QLatin1Char('#') + number;
    const QString known = m_pidByMobile.value(key);
    if (!known.isEmpty())
        return m_passengers[known];
    // Computed before any insert, so a new passenger gets the next index: with indexes 1 and 2
    // held, it gets 3.
    int highestIdx = 0;
    for (const Passenger& passenger : std::as_const(m_passengers))
        highestIdx = std::max(highestIdx, passenger.idx);
    // A passenger taken on from an earlier start under this number's id (it has no number here) is this one.
    QString pid;
    // Tries the ids forMobile gives for attempt 0, 1 and so on, stopping at the first that is free
    // or held without a number. An id held by another number moves on to the next attempt.
    for (int attempt = 0;; ++attempt) {
        pid = PassengerIds::forMobile(countryCode, number, attempt);
        const auto held = m_passengers.constFind(pid);
        if (held == m_passengers.constEnd() || held->number.isEmpty())
            break;
    }
    Passenger& passenger = m_passengers[pid];
    // A passenger adopted from checkedSession keeps its index and name; only a fresh entry gets
    // the new index and the stored name.
    if (passenger.pid.isEmpty()) {
        passenger.pid = pid;
        passenger.idx = highestIdx + 1;
        passenger.name = PassengerNames::stored(pid);
    }
    passenger.number = number;
    passenger.countryCode = countryCode;
    m_pidByMobile.insert(key, pid);
    return passenger;
}

// A new session for the passenger, in the form of a sign-in reply.
ScriptedReply SignInService::sessionReply(ServiceCommand cmd, const QString& pid)
{
    // Callers pass only pids already in m_passengers, so operator[] finds the entry. Each session
    // gets a new 32-character token.
    const Passenger& passenger = m_passengers[pid];
    const QString token = randomHex(16);
    Q_EMIT signedIn(token, passenger.idx);
    return ScriptedReply::code(cmd, 0, QString(), sessionResult(passenger, token));
}

QVariantMap SignInService::checkedSession(const QString& pid, const QString& token, int idx)
{
    // A pid first seen here is taken on with the index it came with, country code 86 and no
    // number. Its name is the stored one, or else one made from the pid's last four characters.
    auto known = m_passengers.find(pid);
    if (known == m_passengers.end()) {
        Passenger passenger;
        passenger.pid = pid;
        passenger.idx = idx;
        passenger.countryCode = QStringLiteral("86");
        passenger.name = PassengerNames::stored(pid);
        if (passenger.name.isEmpty())
            passenger.name = QStringLiteral("乘客") + pid.right(4);
        known = m_passengers.insert(pid, passenger);
    }
    Q_EMIT signedIn(token, known->idx);
    return sessionResult(*known, token);
}

QVariantMap SignInService::sessionResult(const Passenger& passenger, const QString& token) const
{
    // A new passenger's profile, as the side menu's profile command gives it.
    const QVariantMap profile = PassengerMenuService::defaultProfile();
    QVariantMap record {
        { QStringLiteral("mob"), passenger.number },
        { QStringLiteral("name"), passenger.name },
        { QStringLiteral("countrycode"), passenger.countryCode },
    };
    // Only these three fields come from the default profile; the rest of the record is the
    // passenger's own.
    for (const QString& key : { QStringLiteral("title"), QStringLiteral("credit"), QStringLiteral("taxicount") })
        record.insert(key, profile.value(key));
    return QVariantMap { { QStringLiteral("pid"), passenger.pid }, { QStringLiteral("idx"), passenger.idx },
        { QStringLiteral("token"), token }, { QStringLiteral("passengerinfo"), record } };
}

QString SignInService::walletUserName() const
{
    return QStringLiteral("支付宝用户") + kWalletUserId.right(4);
}

QString SignInService::returnUrl() const
{
    // The return address already carries a query, so gatewayPage appends its ticket with '&'.
    return QStringLiteral("http://127.0.0.1:%1%2return.htm?from=gateway&app=lantu").arg(m_port).arg(kWalletPrefix);
}

QString SignInService::failedUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2failed.htm").arg(m_port).arg(kWalletPrefix);
}

QByteArray SignInService::gatewaySign(const QString& partner, const QString& service, const QString& returnUrl) const
{
    // Signs partner, return_url and service in that fixed order with HMAC-SHA256 under
    // m_gatewayKey, encoded as Base64. gatewayPage recomputes the same text from the query it
    // receives.
    const QString signedText = QStringLiteral("partner=%1&return_url=%2&service=%3").arg(partner, returnUrl, service);
    return QMessageAuthenticationCode::hash(signedText.toUtf8(), m_gatewayKey, QCryptographicHash::Sha256).toBase64();
}

ScriptedReply SignInService::walletParams(const ReceivedRequest& request) const
{
    return ScriptedReply::code(request.cmd, 0, QString(),
        QVariantMap {
            { QStringLiteral("service"), kGatewayService },
            { QStringLiteral("partnerid"), kPartnerId },
            { QStringLiteral("returnurl"), returnUrl() },
            { QStringLiteral("returnfurl"), failedUrl() },
            { QStringLiteral("signtype"), kSignType },
            { QStringLiteral("sign"), QString::fromLatin1(gatewaySign(kPartnerId, kGatewayService, returnUrl())) },
        });
}

ScriptedReply SignInService::verifyWalletToken(const ReceivedRequest& request)
{
    const QString walletUserId = param(request, "userid");
    // The token must have been issued by returnPage for this same user id, and an empty user id is
    // refused.
    if (walletUserId.isEmpty() || m_walletTokens.value(param(request, "token")) != walletUserId)
        return ScriptedReply::code(request.cmd, kNotAccepted, QStringLiteral("wallet token not accepted"));
    return walletAnswer(request.cmd, walletUserId);
}

ScriptedReply SignInService::walletCallback(const ReceivedRequest& request)
{
    const QString walletUserId = param(request, "aliuid");
    // Only checks that both fields are present; the auth code is not compared with anything.
    if (walletUserId.isEmpty() || param(request, "authcode").isEmpty())
        return ScriptedReply::code(request.cmd, kNotAccepted, QStringLiteral("wallet sign-in not accepted"));
    return walletAnswer(request.cmd, walletUserId);
}

// The passenger bound to the wallet account, or the account's name alone while no mobile number is bound.
ScriptedReply SignInService::walletAnswer(ServiceCommand cmd, const QString& walletUserId)
{
    const QString pid = m_walletBindings.value(walletUserId);
    if (!pid.isEmpty())
        return sessionReply(cmd, pid);
    // Without a binding the reply has no pid, index 0 and no token, and no signedIn is emitted.
    const QVariantMap record { { QStringLiteral("mob"), QString() }, { QStringLiteral("name"), walletUserName() } };
    return ScriptedReply::code(cmd, 0, QString(),
        QVariantMap { { QStringLiteral("pid"), QString() }, { QStringLiteral("idx"), 0 },
            { QStringLiteral("token"), QString() }, { QStringLiteral("passengerinfo"), record } });
}

bool SignInService::handlesPage(const QString& path)
{
    return path.startsWith(kWalletPrefix);
}

ScriptedReply SignInService::page(const ReceivedRequest& request)
{
    // The page name is what follows kWalletPrefix, such as "gateway.do". Any other name answers
    // 404 as plain text.
    const QString name = request.path.mid(kWalletPrefix.size());
    if (name == QLatin1String("gateway.do"))
        return gatewayPage(request);
    if (name == QLatin1String("return.htm"))
        return returnPage(request);
    if (name == QLatin1String("failed.htm"))
        return htmlReply(QStringLiteral("支付宝登录"), paragraph(QStringLiteral("登录未完成，请返回重试。")));
    return ScriptedReply::raw("not found", "text/plain; charset=utf-8", 404);
}

// The sign-in page checks that the service signed what it received, and offers the wallet account.
ScriptedReply SignInService::gatewayPage(const ReceivedRequest& request)
{
    const QString returnTo = request.queryValue(QStringLiteral("return_url"));
    const QByteArray expected = gatewaySign(
        request.queryValue(QStringLiteral("partner")), request.queryValue(QStringLiteral("service")), returnTo);
    // An empty return address, or a signature that differs from the recomputed one, gives the
    // failure page, whose link goes to return_url_failed.
    if (returnTo.isEmpty() || request.queryValue(QStringLiteral("sign")).toLatin1() != expected) {
        return htmlReply(QStringLiteral("支付宝登录"),
            paragraph(QStringLiteral("签名校验失败。"))
                + link(0, request.queryValue(QStringLiteral("return_url_failed")), QStringLiteral("返回")));
    }
    // The ticket stands for the wallet account kWalletUserId until returnPage takes it.
    const QString ticket = randomHex(8);
    m_tickets.insert(ticket, kWalletUserId);
    // For the service's own return address, which ends "return.htm?from=gateway&app=lantu", the
    // ticket is appended as "&ticket=" plus its value. An address without a query gets "?ticket="
    // instead.
    const QString address = returnTo + (returnTo.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
        + QStringLiteral("ticket=") + ticket;
    return htmlReply(QStringLiteral("支付宝登录"),
        paragraph(QStringLiteral("岚途打车申请使用您的支付宝账号登录：%1").arg(walletUserName()))
            + link(0, address, QStringLiteral("确认授权并登录")));
}

// The page the gateway returns to holds the wallet token and user id for the sign-in page to read.
ScriptedReply SignInService::returnPage(const ReceivedRequest& request)
{
    // take removes the ticket, so loading the return page a second time shows the page saying the
    // authorization is no longer valid.
    const QString walletUserId = m_tickets.take(request.queryValue(QStringLiteral("ticket")));
    if (walletUserId.isEmpty())
        return htmlReply(QStringLiteral("支付宝登录"), paragraph(QStringLiteral("授权已失效，请重新登录。")));
    // The token is kept against the user id for verifyWalletToken, and the hidden result div gives
    // both in the form "login_token=...;user_id=...;".
    const QString token = randomHex(16);
    m_walletTokens.insert(token, walletUserId);
    return htmlReply(QStringLiteral("支付宝登录"),
        paragraph(QStringLiteral("授权成功，正在返回岚途打车…"))
            + QStringLiteral("<div id=\"result\" hidden>login_token=%1;user_id=%2;</div>").arg(token, walletUserId));
}

} // namespace lantu
