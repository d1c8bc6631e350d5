#pragma once

#include <memory>

namespace lantu {

class HistroyList;

// Puts the waiting screen of an order that still waits for a driver back on screen after a relaunch or
// a new sign-in. The ride subsystem answers it (the program installs its answer); the store operations call it.
class WaitingScreenPresenter
{
public:
    virtual ~WaitingScreenPresenter() = default;
    // Shows the waiting screen of the row (made for the row's order id and given the row), as the root
    // of a navigation of its own presented over the window's root screen.
    virtual void presentWaitingScreen(const std::shared_ptr<HistroyList>& row) = 0;
};

} // namespace lantu
