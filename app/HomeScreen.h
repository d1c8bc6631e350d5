#pragma once

namespace lantu {

// What the application core asks of the home screen, which the ride-request screens build: whether it
// shows the passenger as signed in. The home screen is a ViewController that also derives from this.
class HomeScreen
{
public:
    virtual ~HomeScreen() = default;
    virtual bool isLoggedIn() const = 0;
    virtual void setIsLoggedIn(bool loggedIn) = 0;

protected:
    HomeScreen() = default;
};

} // namespace lantu
