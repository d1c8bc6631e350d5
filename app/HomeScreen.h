#pragma once

namespace lantu {

// What the application core asks of the home screen, which the ride-request screens build: whether it
// shows the passenger as signed in, that the passenger has just registered (the first good position fix
// then reports the position once), and that the quick-call places changed (a type, or -1 for all three).
// The home screen is a ViewController that also derives from this.
class HomeScreen
{
public:
    virtual ~HomeScreen() = default;
    virtual bool isLoggedIn() const = 0;
    virtual void setIsLoggedIn(bool loggedIn) = 0;
    virtual void setNewRegistUser(bool newRegistUser) = 0;
    virtual void refreshQuickCallTaxiView(int type) = 0;

protected:
    HomeScreen() = default;
};

} // namespace lantu
