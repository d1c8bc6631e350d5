/*
 * Answers the token-check command with the outcome currently set, and reads the console's "check"
 * lines and the start setting that choose it. reply() answers Rejected and Frozen with error codes
 * at once; otherwise SignInService checks the session, and for NameNotSet the nickname is removed
 * from the reply.
 */
#include "tools/localservice/TokenCheck.h"

#include "tools/localservice/SignInService.h"

#include <array>

namespace lantu {

namespace {

struct Named
{
    TokenCheck::Outcome outcome;
    const char* name;
};

// One entry per outcome. outcomeNamed() compares names exactly and case-sensitively, so "OK" finds
// nothing.
constexpr std::array kNames { Named { TokenCheck::Outcome::Ok, "ok" },
    Named { TokenCheck::Outcome::NameNotSet, "noname" }, Named { TokenCheck::Outcome::Rejected, "rejected" },
    Named { TokenCheck::Outcome::Frozen, "frozen" } };

} // namespace

ScriptedReply TokenCheck::reply(const ReceivedRequest& request, SignInService& signIn) const
{
    // Rejected and Frozen are answered before the request is read, so a request without pid or
    // token still gets these codes and SignInService is never asked.
    switch (m_outcome) {
    case Outcome::Rejected:
        return ScriptedReply::code(request.cmd, kRejectedCode, QStringLiteral("session taken over"));
    case Outcome::Frozen:
        return ScriptedReply::code(request.cmd, kFrozenCode, QStringLiteral("account frozen"));
    case Outcome::Ok:
    case Outcome::NameNotSet:
        break;
    }
    const QString pid = request.params.value(QStringLiteral("pid")).toString();
    if (pid.isEmpty())
        return ScriptedReply::code(request.cmd, kRejectedCode, QStringLiteral("no passenger"));
    QVariantMap result = signIn.checkedSession(
        pid, request.queryValue(QStringLiteral("token")), request.queryValue(QStringLiteral("idx")).toInt());
    // Only the record inside this reply loses its name; SignInService's own data is left as it is.
    if (m_outcome == Outcome::NameNotSet) {
        QVariantMap record = result.value(QStringLiteral("passengerinfo")).toMap();
        record.remove(QStringLiteral("name"));
        result.insert(QStringLiteral("passengerinfo"), record);
    }
    return ScriptedReply::code(request.cmd, 0, QString(), result);
}

std::optional<TokenCheck::Outcome> TokenCheck::outcomeNamed(const QString& name)
{
    for (const Named& named : kNames) {
        if (name == QLatin1String(named.name))
            return named.outcome;
    }
    return std::nullopt;
}

std::optional<QString> TokenCheck::runCommand(const QString& line)
{
    // simplified() folds runs of whitespace and drops the newline the console line still carries,
    // so "  check   frozen\n" gives the two words check and frozen.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.value(0) != QLatin1String("check"))
        return std::nullopt;
    // Exactly two words are needed: "check" alone or "check ok now" get the usage text and leave
    // the outcome unchanged.
    const std::optional<Outcome> outcome = words.size() == 2 ? outcomeNamed(words.at(1)) : std::nullopt;
    if (!outcome)
        return commandHelp();
    m_outcome = *outcome;
    return QStringLiteral("token checks answer %1").arg(words.at(1));
}

QString TokenCheck::commandHelp()
{
    return QStringLiteral("token check: check ok | check noname | check rejected | check frozen");
}

} // namespace lantu
