/*
 * Drives the taps as a chain of callbacks on the event loop. start() waits settleMs, then next()
 * prepares and taps each page with a new PageContentWatch. Either shown() leaves the page and
 * schedules the next, or the minute's timer calls notShown(), which ends the run with 1.
 */
#include "bench/PageTaps.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace lantu {

namespace {

// A page whose text has not shown by then counts as not shown.
constexpr int kPageBoundMs = 60000;

} // namespace

PageTaps::PageTaps(QWidget* window, int pages, int settleMs, Steps steps)
    : m_window(window)
    , m_pages(pages)
    , m_settleMs(settleMs)
    , m_steps(std::move(steps))
{
}

void PageTaps::start()
{
    QTimer::singleShot(m_settleMs, this, [this] { next(); });
}

void PageTaps::next()
{
    // A window closed during the run also ends it, with 1.
    if (m_page == m_pages || !m_window) {
        QCoreApplication::exit(m_allShown && m_window ? 0 : 1);
        return;
    }
    ++m_page;
    m_steps.prepare([this] {
        m_watch = std::make_unique<PageContentWatch>(m_window, m_steps.area, [this] { shown(); });
        m_clock.start();
        m_steps.tap();
        // The page number is captured so that the timer of a page that already showed does nothing
        // once a later page is under way.
        const int page = m_page;
        QTimer::singleShot(kPageBoundMs, this, [this, page] {
            if (page == m_page && m_watch)
                notShown();
        });
    });
}

void PageTaps::shown()
{
    std::fprintf(stderr, "page %d: %lld ms\n", m_page, static_cast<long long>(m_clock.elapsed()));
    std::fflush(stderr);
    // The watch is still telling of the update that showed the text.
    m_watch.release()->deleteLater();
    m_steps.leave();
    QTimer::singleShot(m_settleMs, this, [this] { next(); });
}

void PageTaps::notShown()
{
    std::fprintf(stderr, "page %d: none\n", m_page);
    std::fflush(stderr);
    m_allShown = false;
    m_watch.reset();
    QCoreApplication::exit(1);
}

} // namespace lantu
