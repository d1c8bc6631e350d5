#pragma once

#include "platform/KitStandIn.h"

#include <QUrl>

namespace lantu {

// The stand-in for the messenger's client kit: the app registers with its identifier at start and hands it
// the URLs by which the messenger returns after a share. The stand-in never shares, so it has no answers to
// give back for them.
class MessengerClient final : public KitStandIn
{
public:
    MessengerClient()
        : KitStandIn("messenger")
    {
    }
    Q_DISABLE_COPY_MOVE(MessengerClient)

    void registerApp(const QString& appId);
    // Whether the URL is one of the messenger's: its scheme is the registered identifier.
    bool handleOpenURL(const QUrl& url);

    static MessengerClient* instance();
    static void setInstance(MessengerClient* kit);

private:
    QString m_appId;
};

} // namespace lantu
