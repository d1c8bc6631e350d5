#pragma once

namespace lantu {

// What the share panel asks of the screen that opened it: one operation per way of telling a friend.
class TellFriendsViewDelegate
{
public:
    virtual ~TellFriendsViewDelegate() = default;

    virtual void tellFriendsShareToSina() { }
    virtual void tellFriendsShareToWXSession() { }
    virtual void tellFriendsShareToWXTimeLine() { }
    virtual void tellFriendsShareContact() { }

protected:
    TellFriendsViewDelegate() = default;
};

} // namespace lantu
