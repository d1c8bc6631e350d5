#pragma once

#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

#include <QObject>
#include <QPointer>

namespace lantu {

class Window;

// The way into the older sign-in (the program's --older-sign-in): for a passenger who is signed out, a
// navigation controller holding the number screen becomes the window's root. The first VaRidoLoginOk, from
// whichever screen of the flow, gives the root back to the home navigation and ends the flow. The replaced
// root, which the window no longer holds, goes with the flow when the flow never ends. Owned by the window;
// main thread.
class OlderSignInEntry final : public QObject
{
    Q_OBJECT
public:
    // The flow, or nothing when a passenger is signed in.
    static OlderSignInEntry* start(Window* window);

    ~OlderSignInEntry() override;

    NavigationController* navigation() const { return m_navigation; }

private:
    explicit OlderSignInEntry(Window* window);
    void finish();

    Window* m_window;
    QPointer<ViewController> m_previousRoot;
    QPointer<NavigationController> m_navigation;
};

} // namespace lantu
