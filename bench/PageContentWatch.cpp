#include "bench/PageContentWatch.h"

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace lantu {

namespace {

// A pixel of text: the glyphs' antialiased edges are lighter, their strokes darker than this.
constexpr int kTextGray = 96;
// A line of text has hundreds of such pixels; a few may be a cursor or a border.
constexpr int kTextPixels = 50;

} // namespace

PageContentWatch::PageContentWatch(QWidget* window, Area area, std::function<void()> shown)
    : m_window(window)
    , m_area(std::move(area))
    , m_shown(std::move(shown))
{
    // Widgets ask their updates of the window's widget, the window system its exposures of the window.
    window->installEventFilter(this);
    window->windowHandle()->installEventFilter(this);
}

// The check runs once the update has been drawn and handed to the window system.
bool PageContentWatch::eventFilter(QObject* watched, QEvent* event)
{
    const bool drawing = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
    if (drawing && m_shown && !m_checkQueued) {
        m_checkQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { check(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void PageContentWatch::check()
{
    m_checkQueued = false;
    if (!m_shown || !m_window || !textShown())
        return;
    const std::function<void()> shown = std::exchange(m_shown, {});
    shown();
}

bool PageContentWatch::textShown() const
{
    const QRect area = m_area() & m_window->rect();
    if (area.isEmpty())
        return false;
    const QImage picture = m_window->screen()
                               ->grabWindow(m_window->winId(), area.x(), area.y(), area.width(), area.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    int textPixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(line[x]) < kTextGray)
                ++textPixels;
        }
    }
    return textPixels >= kTextPixels;
}

} // namespace lantu
