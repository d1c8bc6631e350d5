#pragma once

namespace lantu {

// Told by the rating screen when the passenger leaves it with the back button, without rating.
class AppraiseCallBackDelegate
{
public:
    virtual ~AppraiseCallBackDelegate() = default;
    virtual void hideChatTableCallBack() { }

protected:
    AppraiseCallBackDelegate() = default;
};

} // namespace lantu
