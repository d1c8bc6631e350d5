#pragma once

#include <QString>

#include <memory>

namespace lantu {

class BaseViewController;
class HistroyList;

// What the application core asks of the trip subsystem, which sits above it: the screens it opens from the
// home screen, the conversation with the driver of an accepted order ("去看看" on the alert of an accepted
// booking) and the history of orders (a booked order filed there). Each is a new screen the caller takes.
// The program gives the application object the trip subsystem's implementation once its screens exist;
// tests give a recording one. Without one, those screens are not opened.
class TripServices
{
public:
    virtual ~TripServices() = default;
    // The conversation of the row's order; isNewRoom is set when it opens at the moment of acceptance.
    virtual BaseViewController* makeChatMainViewController(
        const std::shared_ptr<HistroyList>& row, const QString& orderId, bool isNewRoom)
        = 0;
    virtual BaseViewController* makeHistoryViewController() = 0;

protected:
    TripServices() = default;
};

} // namespace lantu
