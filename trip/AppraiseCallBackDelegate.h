#pragma once

namespace lantu {

// What the rating screen tells the conversation that opened it. Main thread only.
class AppraiseCallBackDelegate
{
public:
    virtual ~AppraiseCallBackDelegate() = default;
    // The conversation returns to its resting layout.
    virtual void hideChatTableCallBack() { }

protected:
    AppraiseCallBackDelegate() = default;
};

} // namespace lantu
