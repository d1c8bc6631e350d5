#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace lantu {

// One screen registered with CnMsgSendCenter and the operation that takes the outcome of its sends. The
// screen is not owned: once it is gone, its registration answers nothing, even to a new screen that
// happens to take its place in memory.
struct MsgCallbackObject
{
    // 0: the message was sent; 1: the service refused it with the code 3015.
    using Callback = std::function<void(int outcome)>;

    QPointer<QObject> target;
    Callback callback;
};

} // namespace lantu
