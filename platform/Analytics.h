#pragma once

#include "platform/KitStandIn.h"

namespace lantu {

// The stand-in for the usage-analytics client: started at launch with the app's key and a channel, with
// its crash reports switched on; screens report their page views and named events.
class Analytics final : public KitStandIn
{
public:
    Analytics()
        : KitStandIn("analytics")
    {
    }
    Q_DISABLE_COPY_MOVE(Analytics)

    void startWithAppkeyChannelId(const QString& key, const QString& channel);
    void setCrashReportEnabled(bool enabled);
    // A screen's page view, from its coming up to its going away, under the screen's name.
    void beginLogPageView(const QString& page);
    void endLogPageView(const QString& page);
    // A named event at the moment of an action.
    void event(const QString& eventId);
    // Sends the events recorded so far now rather than at the client's next turn.
    void uploadPendingEvents();

    static Analytics* instance();
    static void setInstance(Analytics* kit);
};

} // namespace lantu
