#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace lantu {

class TestEnvironment;

// One picture of the gallery: a function that builds a widget (usually a window with a screen in it) and
// lets its animations finish on the manual clock. Each source file of the gallery registers its pictures
// with a static ScreenShot object.
class ScreenShot final
{
public:
    using Make = std::function<std::unique_ptr<QWidget>(TestEnvironment& environment)>;

    ScreenShot(const char* name, Make make);

    struct Entry
    {
        QString name;
        Make make;
    };
    static const std::vector<Entry>& all();

    // Lets the window system's answer to a window just shown through, so that the window is on screen, as the app's
    // is by the time a message comes for it (a toast for the window waits for that).
    static void waitUntilOnScreen(const QWidget* window);
};

} // namespace lantu
