#pragma once

#include "platform/KitStandIn.h"
#include "platform/MessengerClientDelegate.h"

#include <QUrl>

namespace lantu {

// The stand-in for the messenger's client kit: the app registers with its identifier at start and hands it
// the URLs by which the messenger returns after a share, with the receiver of what such a URL brings. The
// stand-in never shares, so no URL brings it a request or an answer and the receiver is never called.
class MessengerClient final : public KitStandIn
{
public:
    MessengerClient()
        : KitStandIn("messenger")
    {
    }
    Q_DISABLE_COPY_MOVE(MessengerClient)

    void registerApp(const QString& appId);
    // Whether the URL is one of the messenger's: its scheme is the registered identifier. The delegate is held
    // only for the call.
    bool handleOpenURLDelegate(const QUrl& url, MessengerClientDelegate* delegate);

    static MessengerClient* instance();
    static void setInstance(MessengerClient* kit);

private:
    QString m_appId;
};

} // namespace lantu
