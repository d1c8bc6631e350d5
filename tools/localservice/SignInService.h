#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace lantu {

// The local test service's side of signing in, kept by LocalHttpService:
//   10020  an SMS code for any mobile text of the form "86#<11 digits from 1>" or "852#<7 or more digits>"
//          (codeIssued tells it, as no SMS is sent); the reply's "msg" stays empty
//   10022  checks the code (once); the first sign-in of a number makes a passenger without a name; "aliuid"
//          binds the wallet account to it
//   20002  keeps the nickname of a passenger it made, for later runs of the service too (PassengerNames)
//   10034  the wallet gateway's parameters, signed by this service
//   10033  checks a wallet token from the return page: the passenger bound to the wallet account, or the
//          wallet account's name when no mobile number is bound yet
//   10044  the wallet app's sign-in, for the wallet user it names
// and the wallet's web pages under /wallet/: the gateway page (it checks the signature and links to the
// return page), the return page holding "login_token=<token>;" and "user_id=<id>;", and the failure page.
// One wallet account stands in for the wallet of this machine. A successful sign-in tells its session
// (signedIn) so the service accepts it. Main thread.
class SignInService final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kWalletPrefix = QStringLiteral("/wallet/");
    static inline const QString kWalletUserId = QStringLiteral("2088000012345678");

    explicit SignInService(QObject* parent = nullptr);

    // The port the wallet's return addresses name.
    void setPort(quint16 port) { m_port = port; }
    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request);
    static bool handlesPage(const QString& path);
    ScriptedReply page(const ReceivedRequest& request);

    // The result of a token check of the passenger's session that the service accepted (the session it
    // carried becomes the service's): the passenger's record with the same token and index. A passenger made
    // by an earlier run of the service is taken on under that index and the nickname kept for it, or a
    // stand-in one.
    QVariantMap checkedSession(const QString& pid, const QString& token, int idx);

    // The code waiting for a mobile text, or nothing.
    QString pendingCode(const QString& mobileText) const { return m_codes.value(mobileText); }
    QString walletUserName() const;

Q_SIGNALS:
    void codeIssued(const QString& mobileText, const QString& code);
    void signedIn(const QString& token, int idx);

private:
    struct Passenger
    {
        QString pid;
        int idx = 0;
        QString number;
        QString countryCode;
        QString name;
    };

    ScriptedReply verifyCode(const ReceivedRequest& request);
    ScriptedReply startUse(const ReceivedRequest& request);
    std::optional<ScriptedReply> setName(const ReceivedRequest& request);
    ScriptedReply walletParams(const ReceivedRequest& request) const;
    ScriptedReply verifyWalletToken(const ReceivedRequest& request);
    ScriptedReply walletCallback(const ReceivedRequest& request);
    ScriptedReply walletAnswer(ServiceCommand cmd, const QString& walletUserId);
    ScriptedReply sessionReply(ServiceCommand cmd, const QString& pid);
    QVariantMap sessionResult(const Passenger& passenger, const QString& token) const;
    ScriptedReply gatewayPage(const ReceivedRequest& request);
    ScriptedReply returnPage(const ReceivedRequest& request);
    QString returnUrl() const;
    QString failedUrl() const;
    QByteArray gatewaySign(const QString& partner, const QString& service, const QString& returnUrl) const;
    Passenger& passengerFor(const QString& number, const QString& countryCode);

    quint16 m_port = 0;
    QByteArray m_gatewayKey;
    QHash<QString, QString> m_codes;
    QHash<QString, Passenger> m_passengers;
    QHash<QString, QString> m_pidByMobile;
    QHash<QString, QString> m_walletBindings;
    QHash<QString, QString> m_walletTokens;
    QHash<QString, QString> m_tickets;
};

} // namespace lantu
