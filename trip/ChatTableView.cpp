#include "trip/ChatTableView.h"

#include <QEvent>

namespace lantu {

ChatTableView::ChatTableView(QWidget* parent)
    : QListView(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

void ChatTableView::setCoveringView(QWidget* cover)
{
    if (m_cover)
        m_cover->removeEventFilter(this);
    m_cover = cover;
    if (cover)
        cover->installEventFilter(this);
    fitAboveCover();
}

bool ChatTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        fitAboveCover();
    return QListView::eventFilter(watched, event);
}

void ChatTableView::moveEvent(QMoveEvent* event)
{
    QListView::moveEvent(event);
    fitAboveCover();
}

void ChatTableView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    fitAboveCover();
}

// Only a view that begins inside the list hides its bottom; one that reaches over the list's top leaves
// nothing worth showing, and the list keeps its whole height for when it rises.
void ChatTableView::fitAboveCover()
{
    int covered = 0;
    if (m_cover && m_cover->isVisibleTo(window())) {
        const QWidget* top = window();
        const int listTop = mapTo(top, QPoint(0, 0)).y();
        const int listBottom = listTop + height();
        const int coverTop = m_cover->mapTo(top, QPoint(0, 0)).y();
        if (coverTop > listTop && coverTop < listBottom)
            covered = listBottom - coverTop;
    }
    if (covered == m_covered)
        return;
    m_covered = covered;
    setViewportMargins(0, 0, 0, covered);
}

} // namespace lantu
