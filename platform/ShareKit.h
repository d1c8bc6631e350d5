#pragma once

#include "platform/KitStandIn.h"
#include "platform/ShareContent.h"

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
    // The shared content of the next share: set fields replace the kept ones.
    void fillShareContent(const ShareContent& content);
    const ShareContent& shareContent() const { return m_content; }
    // Shares the kept content on a platform ("sina", "wxsession", "wxtimeline").
    void showShareActionForPlatform(const QString& platform);

    static ShareKit* instance();
    static void setInstance(ShareKit* kit);

private:
    ShareContent m_content;
};

} // namespace lantu
