#pragma once

#include "platform/KitStandIn.h"

namespace lantu {

// The stand-in for the microblog share kit: the app gives it its key at start and tells it when it becomes
// active.
class ShareKit final : public KitStandIn
{
public:
    ShareKit()
        : KitStandIn("share kit")
    {
    }
    Q_DISABLE_COPY_MOVE(ShareKit)

    void setAppKey(const QString& key);
    void applicationDidBecomeActive();

    static ShareKit* instance();
    static void setInstance(ShareKit* kit);
};

} // namespace lantu
