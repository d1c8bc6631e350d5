#pragma once

#include "bench/PageContentWatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace lantu {

// Opens a web page in a program's window again and again, as a passenger taps for it, and prints how long
// each took from the tap until its text showed ("page 1: 1234 ms", "page 2: none" when it did not show in a
// minute), then quits the application with 0 when every page showed. For the web page benchmark's programs,
// lantu and the minimal window alike, so both are timed the same way. Main thread only.
class PageTaps final : public QObject
{
public:
    struct Steps
    {
        // What comes before the tap (opening a menu); calls its argument once the tap can come.
        std::function<void(std::function<void()> tapNow)> prepare;
        // The tap itself: the clock starts right before it.
        std::function<void()> tap;
        // Where the page shows, as PageContentWatch asks.
        PageContentWatch::Area area;
        // Leaves the page that showed (back to where it was tapped for).
        std::function<void()> leave;
    };

    // The first tap comes settleMs after start(), and each after that as long after leaving the page before.
    PageTaps(QWidget* window, int pages, int settleMs, Steps steps);

    void start();

private:
    void next();
    void shown();
    void notShown();

    QPointer<QWidget> m_window;
    int m_pages;
    int m_settleMs;
    Steps m_steps;
    int m_page = 0;
    bool m_allShown = true;
    QElapsedTimer m_clock;
    std::unique_ptr<PageContentWatch> m_watch;
};

} // namespace lantu
