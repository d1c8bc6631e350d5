#pragma once

#include "app/HomeScreen.h"
#include "foundation/ui/BaseViewController.h"

#include <QPointer>

namespace lantu {

class Label;

// The home screen, at the root of the home navigation: so far its head bar with the app's name and a line
// that says whether the passenger is signed in. The map, the pick-up field and the ride requests fill it
// later. Made by the ride subsystem whenever the application object builds the home navigation, which owns it.
class HomeViewController final : public BaseViewController, public HomeScreen
{
    Q_OBJECT
public:
    explicit HomeViewController(QWidget* parent = nullptr);

    bool isLoggedIn() const override { return m_isLoggedIn; }
    void setIsLoggedIn(bool loggedIn) override;

protected:
    void viewDidLoad() override;

private:
    void showSignInState();

    bool m_isLoggedIn = false;
    QPointer<Label> m_stateLabel;
};

} // namespace lantu
