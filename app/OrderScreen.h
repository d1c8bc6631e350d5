#pragma once

#include "app/PushedEventsDelegate.h"

#include <QString>

namespace lantu {

// What the application core asks of a screen that shows one order (the waiting screen, the conversation with
// the driver) or the list of them (the history): which kind it is and which order it shows. Such a screen is a
// ViewController that also derives from this; the application object looks for it on top of the navigation.
class OrderScreen
{
public:
    virtual ~OrderScreen() = default;
    // ScreensOnTop::Kind::Waiting, Conversation or History.
    virtual ScreensOnTop::Kind orderScreenKind() const = 0;
    // Empty for the history.
    virtual QString orderId() const = 0;

protected:
    OrderScreen() = default;
};

} // namespace lantu
