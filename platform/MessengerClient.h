#pragma once

#include "platform/KitStandIn.h"

namespace lantu {

// The stand-in for the messenger's client kit: the app registers with its identifier at start.
class MessengerClient final : public KitStandIn
{
public:
    MessengerClient()
        : KitStandIn("messenger")
    {
    }
    Q_DISABLE_COPY_MOVE(MessengerClient)

    void registerApp(const QString& appId);

    static MessengerClient* instance();
    static void setInstance(MessengerClient* kit);
};

} // namespace lantu
