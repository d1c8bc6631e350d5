#pragma once

#include "platform/KitStandIn.h"
#include "platform/MessengerClientDelegate.h"

#include <QUrl>

namespace lantu {

// The stand-in for the messenger's client kit: the app registers with its identifier at start and hands it
// the URLs by which the messenger returns after a share, with the receiver of what such a URL brings. The
// stand-in never shares, so no URL brings it a request or an answer through handleOpenURLDelegate; a
// picture sent to the timeline is recorded and answered later, on the main thread, with a failure.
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

    // Sends one picture message (a thumbnail and the JPEG picture) to the timeline; the answer goes to the
    // receiver, held without ownership, as a SendMessage response. False when the app never registered.
    bool sendPictureToTimeline(const QByteArray& thumbnail, const QByteArray& jpeg, MessengerClientDelegate* receiver);
    static constexpr int kSentFailedCode = -1;

    static MessengerClient* instance();
    static void setInstance(MessengerClient* kit);

private:
    QString m_appId;
};

} // namespace lantu
