#pragma once

#include "platform/KitStandIn.h"

#include <QUrl>

namespace lantu {

// The stand-in for the microblog share kit: the app gives it its key at start, tells it when it becomes
// active and hands it the URLs by which the microblog returns after an authorisation.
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
    void handleOpenURL(const QUrl& url);

    static ShareKit* instance();
    static void setInstance(ShareKit* kit);
};

} // namespace lantu
