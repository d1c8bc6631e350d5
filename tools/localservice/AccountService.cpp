/*
 * Answers account requests for the local service: mobile verification codes, code and password
 * sign-in, naming a passenger, and the update check. `reply` dispatches on the command and returns
 * no reply for any other command. Passwords come from a setting read in the constructor, and the
 * update answer is fixed when the object is built. A successful code or password sign-in goes
 * through `sessionReply`, which creates the passenger on first sign-in and reuses it afterwards,
 * emitting `signedIn` with a fresh token each time.
 */
#include "tools/localservice/AccountService.h"

#include "platform/AppSettings.h"
#include "tools/localservice/PassengerIds.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace lantu {

namespace {

constexpr qint64 kWrongRegionFormat = 1001;
constexpr qint64 kWrongCode = 1004;
constexpr qint64 kNoSuchMobile = 1005;
constexpr qint64 kWrongPassword = 1006;
constexpr qint64 kUpdateFailed = 1010;
const QString kMainland = QStringLiteral("86");

// Missing parameters read as an empty text.
QString param(const ReceivedRequest& request, const char* key)
{
    return request.params.value(QLatin1String(key)).toString();
}

// The 11 digits of a mainland mobile number as the app accepts it, or an empty text.
QString mainlandNumber(const QString& text)
{
    // Accepts an optional "+86", then an optional "0", then 11 digits starting with 1. For
    // example, "+8613800000000" and "013800000000" both give "13800000000".
    static const QRegularExpression mobile(QStringLiteral("^(?:\\+86|)(?:|0)(1\\d{10})$"));
    const QRegularExpressionMatch match = mobile.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

AccountService::UpdateAnswer updateAnswerOf(const QString& setting)
{
    static const QHash<QString, AccountService::UpdateAnswer> answers {
        { QStringLiteral("same"), AccountService::UpdateAnswer::Same },
        { QStringLiteral("newer"), AccountService::UpdateAnswer::Newer },
        { QStringLiteral("older"), AccountService::UpdateAnswer::Older },
        { QStringLiteral("noresult"), AccountService::UpdateAnswer::NoResult },
        { QStringLiteral("code100"), AccountService::UpdateAnswer::Code100 },
        { QStringLiteral("error"), AccountService::UpdateAnswer::OtherCode },
        { QStringLiteral("nocontent"), AccountService::UpdateAnswer::NoContent },
    };
    // Matching ignores surrounding spaces and letter case. Any unknown or empty setting answers
    // with code 100.
    return answers.value(setting.trimmed().toLower(), AccountService::UpdateAnswer::Code100);
}

// The version with its last number one up or one down; a 0 going down borrows from the number before it
// ("2.3.0" becomes "2.3.1" or "2.2.9").
QString shiftedVersion(const QString& version, int step)
{
    // Walks from the last number leftward. A number that would drop below zero becomes 9, and the
    // step moves to the number before it. Examples: "1.0.0" with -1 gives "0.9.9", and if every
    // number borrows, as with "0.0", the result is "0". Going up never carries: "2.3.9" becomes
    // "2.3.10".
    QStringList parts = version.split(QLatin1Char('.'));
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const int value = parts[i].toInt() + step;
        if (value >= 0) {
            parts[i] = QString::number(value);
            return parts.join(QLatin1Char('.'));
        }
        parts[i] = QStringLiteral("9");
    }
    return QStringLiteral("0");
}

} // namespace

// The update answer is read once here, so changing the setting later has no effect on this object.
AccountService::AccountService(QObject* parent)
    : QObject(parent)
    , m_update(updateAnswerOf(AppSettings::value(kUpdateKey, QString())))
{
    // The setting is a comma-separated list of "number:password" pairs. A pair with no colon, or
    // with the colon first, is skipped. A later pair for the same number replaces an earlier one.
    const QStringList pairs = AppSettings::value(kPasswordsKey, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        if (colon > 0)
            setPassword(pair.left(colon).trimmed(), pair.mid(colon + 1).trimmed());
    }
}

void AccountService::setPassword(const QString& number, const QString& password)
{
    // Numbers are stored in their 11-digit form, so any accepted spelling of a number finds the
    // same password. Non-mainland numbers and empty passwords are ignored.
    const QString mainland = mainlandNumber(number);
    if (!mainland.isEmpty() && !password.isEmpty())
        m_passwords.insert(mainland, password);
}

std::optional<ScriptedReply> AccountService::reply(const ReceivedRequest& request)
{
    switch (request.cmd) {
    case ServiceCommand::VerifyMobile:
        return verifyMobile(request);
    case ServiceCommand::VerifyCode:
        return verifyCode(request);
    case ServiceCommand::Login:
        return login(request);
    case ServiceCommand::SetName:
        return setName(request);
    case ServiceCommand::CheckUpdate:
        return checkUpdate(request);
    default:
        return std::nullopt;
    }
}

ScriptedReply AccountService::verifyMobile(const ReceivedRequest& request)
{
    const QString number = mainlandNumber(param(request, "mob"));
    if (number.isEmpty())
        return ScriptedReply::code(request.cmd, kWrongRegionFormat, QStringLiteral("not a mainland mobile number"));
    // Draws 0 to 999999 and pads it with zeros to six digits (42 becomes "000042"). A new request
    // for the same number replaces the older code.
    const QString code
        = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    m_codes.insert(number, code);
    Q_EMIT codeIssued(number, code);
    // The extra value tells the client whether this number already has a password (1) or not (0).
    return ScriptedReply::code(request.cmd, 0, QString(), m_passwords.contains(number) ? 1 : 0);
}

ScriptedReply AccountService::verifyCode(const ReceivedRequest& request)
{
    const QString number = mainlandNumber(param(request, "mob"));
    // An unknown number gives an empty expected code. The `isEmpty` check then refuses it, even if
    // the request also sends an empty code.
    const QString expected = m_codes.value(number);
    if (number.isEmpty() || expected.isEmpty() || expected != param(request, "verify"))
        return ScriptedReply::code(request.cmd, kWrongCode, QStringLiteral("wrong code"));
    // A code works only once: it is removed on success. A wrong guess leaves it in place.
    m_codes.remove(number);
    return sessionReply(request.cmd, number);
}

ScriptedReply AccountService::login(const ReceivedRequest& request)
{
    const QString number = mainlandNumber(param(request, "mob"));
    const auto password = m_passwords.constFind(number);
    // An unparseable number and a number with no password both report "no such number".
    if (number.isEmpty() || password == m_passwords.constEnd())
        return ScriptedReply::code(request.cmd, kNoSuchMobile, QStringLiteral("no such number"));
    if (*password != param(request, "pwd"))
        return ScriptedReply::code(request.cmd, kWrongPassword, QStringLiteral("wrong password"));
    return sessionReply(request.cmd, number);
}

std::optional<ScriptedReply> AccountService::setName(const ReceivedRequest& request)
{
    // Passengers are found by `pid`. An unknown `pid` gets no reply from this service.
    const auto passenger = m_passengers.find(param(request, "pid"));
    if (passenger == m_passengers.end())
        return std::nullopt;
    passenger->name = param(request, "name");
    return ScriptedReply::code(request.cmd, 0);
}

ScriptedReply AccountService::checkUpdate(const ReceivedRequest& request) const
{
    const QString version = param(request, "cliver");
    // Starts from the client's own version. `Newer` and `Older` overwrite it, while `Same` sends
    // it back unchanged.
    QVariantMap result { { QStringLiteral("ver"), version },
        { QStringLiteral("desc"), QStringLiteral("修正了一些问题，叫车更快") },
        { QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/download.htm").arg(m_port) } };
    switch (m_update) {
    case UpdateAnswer::Same:
        break;
    case UpdateAnswer::Newer:
        result.insert(QStringLiteral("ver"), shiftedVersion(version, 1));
        break;
    case UpdateAnswer::Older:
        result.insert(QStringLiteral("ver"), shiftedVersion(version, -1));
        break;
    case UpdateAnswer::NoResult:
        // A success reply that carries no result at all.
        return ScriptedReply::json({ { QStringLiteral("cmd"), commandNumber(request.cmd) },
            { QStringLiteral("code"), 0 }, { QStringLiteral("msg"), QString() } });
    case UpdateAnswer::Code100:
        return ScriptedReply::code(request.cmd, kNoNewVersion, QStringLiteral("no newer version"));
    case UpdateAnswer::OtherCode:
        return ScriptedReply::code(request.cmd, kUpdateFailed, QStringLiteral("update check failed"));
    case UpdateAnswer::NoContent:
        return ScriptedReply::raw(QByteArray(), "text/plain", 204);
    }
    return ScriptedReply::code(request.cmd, 0, QString(), result);
}

ScriptedReply AccountService::sessionReply(ServiceCommand cmd, const QString& number)
{
    // A number signs in as the same passenger every time. The first sign-in creates that
    // passenger, numbering it one past the count of existing passengers.
    QString pid = m_pidByNumber.value(number);
    if (pid.isEmpty()) {
        Passenger passenger;
        passenger.idx = int(m_passengers.size()) + 1;
        int attempt = 0;
        // Raises the attempt number until the generated `pid` is not taken by another passenger.
        do
            passenger.pid = PassengerIds::forMobile(kMainland, number, attempt++);
        while (m_passengers.contains(passenger.pid));
        passenger.number = number;
        m_pidByNumber.insert(number, passenger.pid);
        m_passengers.insert(passenger.pid, passenger);
        pid = passenger.pid;
    }
    const Passenger& passenger = m_passengers[pid];
    // A new random 64-bit token, written in hex, is issued on every sign-in, even for an existing
    // passenger.
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
    Q_EMIT signedIn(token, passenger.idx);
    QVariantMap record { { QStringLiteral("mob"), passenger.number },
        { QStringLiteral("title"), QStringLiteral("普通会员") } };
    // The name and country code appear only after the passenger has been named via `setName`.
    if (!passenger.name.isEmpty()) {
        record.insert(QStringLiteral("name"), passenger.name);
        record.insert(QStringLiteral("countrycode"), QStringLiteral("86"));
    }
    return ScriptedReply::code(cmd, 0, QString(),
        QVariantMap { { QStringLiteral("pid"), passenger.pid }, { QStringLiteral("idx"), passenger.idx },
            { QStringLiteral("token"), token }, { QStringLiteral("passengerinfo"), record } });
}

} // namespace lantu
