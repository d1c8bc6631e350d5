#pragma once

#include <QtGlobal>

namespace lantu {

// A request the messenger makes of the app (to show or fetch a message from it).
struct MessengerRequest
{
    enum class Kind { ShowMessage, GetMessage, Other };
    Kind kind = Kind::Other;
};

// The messenger's answer to something the app asked of it; errorCode 0 is success.
struct MessengerResponse
{
    enum class Kind { SendMessage, Other };
    Kind kind = Kind::Other;
    int errorCode = 0;
};

// Who hears what the messenger hands back through a URL: its requests and its answers. Both operations are
// optional; main thread only.
class MessengerClientDelegate
{
public:
    virtual ~MessengerClientDelegate() = default;
    virtual void messengerRequestReceived(const MessengerRequest& request) { Q_UNUSED(request) }
    virtual void messengerResponseReceived(const MessengerResponse& response) { Q_UNUSED(response) }

protected:
    MessengerClientDelegate() = default;
};

} // namespace lantu
