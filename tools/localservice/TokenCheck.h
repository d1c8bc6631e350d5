#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QString>

#include <optional>

namespace lantu {

class SignInService;

// How the local test service answers the token check (ServiceCommand::VerifyToken), so that each way a
// stored session can end is played through: ok (the session goes on, with the passenger's record), noname
// (the same without a nickname), rejected (code 2001: the session was taken over) and frozen (code 1008).
// ok is the default. A check is answered only when the request's session is the service's (LocalHttpService
// answers -3 otherwise); a passenger the service does not know, signed in during an earlier run of it, is
// taken on by SignInService. Kept by LocalHttpService; main thread.
class TokenCheck final
{
public:
    enum class Outcome { Ok, NameNotSet, Rejected, Frozen };

    static constexpr qint64 kRejectedCode = 2001;
    static constexpr qint64 kFrozenCode = 1008;
    // The setting (LANTU_SERVICE_TOKENCHECK) with which the program starts; one of the names below.
    static inline const QString kSettingKey = QStringLiteral("service/tokencheck");

    // "ok", "noname", "rejected" or "frozen".
    static std::optional<Outcome> outcomeNamed(const QString& name);

    Outcome outcome() const { return m_outcome; }
    void setOutcome(Outcome outcome) { m_outcome = outcome; }
    ScriptedReply reply(const ReceivedRequest& request, SignInService& signIn) const;

    // A console line "check ok|noname|rejected|frozen" sets the outcome and says so; any other "check" line
    // is answered with the usage; a line of another verb is not this one's (nothing).
    std::optional<QString> runCommand(const QString& line);
    static QString commandHelp();

private:
    Outcome m_outcome = Outcome::Ok;
};

} // namespace lantu
