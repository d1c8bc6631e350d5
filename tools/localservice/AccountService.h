#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace lantu {

// The local test service's side of the older sign-in and the update check, kept by LocalHttpService:
//   10002  makes an SMS code for a mainland mobile number ("+86" or "0" before its 11 digits allowed) and
//          tells it (codeIssued), as no SMS is sent; "result" is 1 for a number with a password
//   10003  checks the code (once) and signs the number's passenger in; a new passenger comes without
//          "name" and "countrycode", as the service sends them; a wrong code answers 1004
//   10001  signs in a number with its password: 1005 for a number without one, 1006 for a wrong one
//   20002  keeps the nickname of a passenger made here (other passengers are SignInService's)
//   10007  answers code 100, no newer version, as the service does for an app that is up to date; or
//          what setUpdateAnswer() chose, such as the version the app reports ("cliver") or one step up
//          or down from it
// The passwords are the setting "localservice/passwords" ("<number>:<password>" pairs, comma-separated)
// plus those set by a test; the update answer is the setting "localservice/update" (code100, the default;
// same, newer, older, noresult, error, nocontent). A successful sign-in tells its session (signedIn).
// Main thread.
class AccountService final : public QObject
{
    Q_OBJECT
public:
    enum class UpdateAnswer { Same, Newer, Older, NoResult, Code100, OtherCode, NoContent };
    static inline const QString kPasswordsKey = QStringLiteral("localservice/passwords");
    static inline const QString kUpdateKey = QStringLiteral("localservice/update");
    static constexpr qint64 kNoNewVersion = 100;

    explicit AccountService(QObject* parent = nullptr);

    // The port the update's web address names.
    void setPort(quint16 port) { m_port = port; }
    void setPassword(const QString& number, const QString& password);
    void setUpdateAnswer(UpdateAnswer answer) { m_update = answer; }
    // The reply to one of the commands above, or nothing for any other command or passenger.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request);

    QString pendingCode(const QString& number) const { return m_codes.value(number); }
    QString nameOf(const QString& pid) const { return m_passengers.value(pid).name; }

Q_SIGNALS:
    void codeIssued(const QString& number, const QString& code);
    void signedIn(const QString& token, int idx);

private:
    struct Passenger
    {
        QString pid;
        int idx = 0;
        QString number;
        QString name;
    };

    ScriptedReply verifyMobile(const ReceivedRequest& request);
    ScriptedReply verifyCode(const ReceivedRequest& request);
    ScriptedReply login(const ReceivedRequest& request);
    std::optional<ScriptedReply> setName(const ReceivedRequest& request);
    ScriptedReply checkUpdate(const ReceivedRequest& request) const;
    ScriptedReply sessionReply(ServiceCommand cmd, const QString& number);

    quint16 m_port = 0;
    UpdateAnswer m_update = UpdateAnswer::Code100;
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_codes;
    QHash<QString, Passenger> m_passengers;
    QHash<QString, QString> m_pidByNumber;
};

} // namespace lantu
