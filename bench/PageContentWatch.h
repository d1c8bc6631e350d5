#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace lantu {

// Watches a window until a web page's text shows in it: after each update the window draws, whether the area
// where the page shows holds text (the test service's pages are dark text on white), as read back from the
// window system, which also shows what OpenGL drew. For the web page benchmark's programs, lantu and the
// minimal window alike. Main thread only.
class PageContentWatch final : public QObject
{
public:
    // The area of the window where the page shows, in the window's coordinates; empty while there is no page.
    using Area = std::function<QRect()>;

    // shown runs once, after the update that first showed the text.
    PageContentWatch(QWidget* window, Area area, std::function<void()> shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    bool textShown() const;

    QPointer<QWidget> m_window;
    Area m_area;
    std::function<void()> m_shown;
    bool m_checkQueued = false;
};

} // namespace lantu
