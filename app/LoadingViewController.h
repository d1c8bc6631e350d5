#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QObject>

namespace lantu {

// The silent sign-in: at start-up (without the first-run guide) and right after the guide, the stored
// session is checked with the service (ServiceCommand::VerifyToken) before the passenger does anything; with
// no passenger stored it posts VaRidoLogout at once instead. It receives the check's reply and never shows
// anything, so it is a plain object here. A new one replaces the old whenever the home navigation is
// rebuilt; owned by the application object; main thread only.
class LoadingViewController final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    explicit LoadingViewController(QObject* parent = nullptr);
    ~LoadingViewController() override;
    Q_DISABLE_COPY_MOVE(LoadingViewController)

    void autoLogin();
};

} // namespace lantu
