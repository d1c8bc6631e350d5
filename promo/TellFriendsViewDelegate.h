#pragma once

namespace lantu {

// What the share panel asks of the screen that opened it: one operation per way of telling a friend. Each
// is optional; a delegate that leaves one out lets the panel simply close.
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
