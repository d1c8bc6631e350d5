#pragma once

#include "app/PushedEventsDelegate.h"

#include <QString>

namespace lantu {

// What the signed-in session asks of the application object, which owns the window, the home navigation and
// the alerts. Every operation is optional; main thread only.
class SignedInSessionDelegate
{
public:
    virtual ~SignedInSessionDelegate() = default;

    virtual ScreensOnTop screensOnTop() const { return {}; }
    // The home screen shows the passenger signed in (popped to when it showed them signed out; made when there
    // is no home navigation), hears whether the passenger has just registered, and its navigation becomes the
    // window's root.
    virtual void showHomeSignedIn(bool newRegistUser) { Q_UNUSED(newRegistUser) }
    // The alerts over the app's last window close without an answer, and the home screen shows the passenger
    // signed out with nothing over it (made, and made the root, when there is no home navigation). With a
    // waiting screen up, the home navigation goes back to its root before the waiting screen is dismissed.
    virtual void showHomeSignedOut(bool waitingScreenUp) { Q_UNUSED(waitingScreenUp) }
    // The home screen shows the passenger signed out and everything over it stays: what the passenger opened while
    // the start waited for the keychain (a sign-in under way among them) is theirs.
    virtual void markHomeSignedOut() { }
    // The quick-call places changed: the home screen, when there is one, redraws all of its buttons.
    virtual void refreshQuickCallTaxiView() { }
    // Whether an alert is up already (the application object's checkAlertExist).
    virtual bool isAlertUp() const { return false; }
    virtual void showAlert(const AppAlert& alert) { Q_UNUSED(alert) }
    // The one shared toast, in the main window.
    virtual void showSharedToast(const QString& text) { Q_UNUSED(text) }

protected:
    SignedInSessionDelegate() = default;
};

} // namespace lantu
