#pragma once

#include "app/HomeScreen.h"
#include "platform/views/ViewController.h"

namespace lantu {

// A home screen that only keeps whether the passenger is signed in: for tests of the application core
// that need the ride subsystem's root screen and nothing of it.
class PlainHome final : public ViewController, public HomeScreen
{
public:
    bool isLoggedIn() const override { return m_loggedIn; }
    void setIsLoggedIn(bool loggedIn) override { m_loggedIn = loggedIn; }
    void setNewRegistUser(bool) override { }
    void refreshQuickCallTaxiView(int) override { }

private:
    bool m_loggedIn = false;
};

} // namespace lantu
