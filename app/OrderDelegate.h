#pragma once

namespace lantu {

// How the application core tells the screen on top of the navigation what became of a published order:
// it expired without a driver, it was cancelled, or the ride finished. A screen that cares derives from
// this as well as from ViewController; every operation is optional.
class OrderDelegate
{
public:
    virtual ~OrderDelegate() = default;

    virtual void orderDidExpired() {}
    virtual void orderDidCanceled() {}
    virtual void orderDidFinished() {}

protected:
    OrderDelegate() = default;
};

} // namespace lantu
