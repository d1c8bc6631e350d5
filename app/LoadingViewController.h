#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QObject>

namespace lantu {

// The silent sign-in: at start-up (without the first-run guide) and right after the guide, the stored
// session is checked with the service (ServiceCommand::VerifyToken) before the passenger does anything; with
// no passenger stored it posts VaRidoLogout at once instead. A good answer refreshes the account and posts
// VaRidoLoginOk (then VaRidoAccountInfo for a notice of the service, then VaRidoNameNotSet for a passenger
// without a nickname); a rejected session posts VaRidoInvalidToken, a frozen account VaRidoAccountFreeze.
// Network trouble shows nothing and the check is sent once more, once per controller; the stored session
// stays. An answer that comes once the session it was asked for has ended (a sign-out, another passenger's sign-in)
// changes nothing. It receives the check's answer and never shows anything, so it is a plain object here. A new one
// replaces the old whenever the home navigation is rebuilt; owned by the application object; main thread
// only.
class LoadingViewController final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    // What a failed check comes to.
    enum class Failure { NetworkTrouble, RejectedSession, FrozenAccount, Ignored };

    explicit LoadingViewController(QObject* parent = nullptr);
    ~LoadingViewController() override;
    Q_DISABLE_COPY_MOVE(LoadingViewController)

    void autoLogin();
    // Whether the one repeat after network trouble has been sent.
    bool hasRetried() const { return m_retried; }

    // Any business code of the check counts as a rejected session, and so does -6 without a reply command.
    static Failure failureOf(const Error& error);

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

private:
    static bool isAboutThisSession(const CnAPIRequest* check);
    void sessionChecked(const QVariantMap& result);
    void post(const QString& name, const QVariantMap& userInfo = {});

    bool m_retried = false;
};

} // namespace lantu
