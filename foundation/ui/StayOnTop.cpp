#include "foundation/ui/StayOnTop.h"

#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"

#include <QChildEvent>
#include <QWidget>

namespace lantu {

namespace {

bool isModal(const QObject* object)
{
    return qobject_cast<const AlertView*>(object) || qobject_cast<const ActionSheet*>(object);
}

} // namespace

StayOnTop::StayOnTop(QWidget* widget)
    : m_widget(widget)
    , m_parent(widget ? widget->parentWidget() : nullptr)
{
    if (!m_parent)
        return;
    m_parent->installEventFilter(this);
    for (QObject* sibling : m_parent->children())
        watch(sibling);
    // An alert already open stays over the widget from its first frame.
    restack();
}

StayOnTop::~StayOnTop()
{
    if (!m_parent)
        return;
    m_parent->removeEventFilter(this);
    // A parent that is deleting its children has already let go of some of them.
    for (QObject* sibling : m_parent->children()) {
        if (sibling)
            sibling->removeEventFilter(this);
    }
}

void StayOnTop::watch(QObject* sibling)
{
    if (sibling && sibling->isWidgetType() && sibling != m_widget)
        sibling->installEventFilter(this);
}

bool StayOnTop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && event->type() == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
        scheduleRestack();
    } else if (watched != m_parent && (event->type() == QEvent::ZOrderChange || event->type() == QEvent::Show)) {
        scheduleRestack();
    }
    return QObject::eventFilter(watched, event);
}

// A sibling comes in and is raised within one call; the widget goes back on top once that call is over.
void StayOnTop::scheduleRestack()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &StayOnTop::restack, Qt::QueuedConnection);
}

void StayOnTop::restack()
{
    m_pending = false;
    if (!m_widget || m_widget->parentWidget() != m_parent)
        return;
    m_widget->raise();
    for (QObject* sibling : m_parent->children()) {
        if (isModal(sibling) && !static_cast<QWidget*>(sibling)->isHidden()) {
            m_widget->stackUnder(static_cast<QWidget*>(sibling));
            return;
        }
    }
}

} // namespace lantu
