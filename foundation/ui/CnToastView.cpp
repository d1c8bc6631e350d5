#include "foundation/ui/CnToastView.h"

#include "foundation/ui/StayOnTop.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace lantu {

namespace {

constexpr int kLabelX = 25;
constexpr int kLabelY = 18;
constexpr int kDistanceFromBottom = 170;
// In a window the shared toast sits lower, below where a screen's bottom bar would be.
constexpr int kWindowShift = 44 + 22;

QList<QPointer<CnToastView>>& queue()
{
    static QList<QPointer<CnToastView>> toasts;
    return toasts;
}

QPointer<CnToastView>& shared()
{
    static QPointer<CnToastView> toast;
    return toast;
}

// The queue's timers belong to the application object, so that a toast that goes away with its view cannot stop the
// queue, and none outlives the run.
QObject* queueClock()
{
    return QCoreApplication::instance();
}

} // namespace

CnToastView::CnToastView(const QString& text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setLableText(text);
    hide();
}

// A toast on screen that goes away with its view before its time is up: the queue carries on as after a
// fade-out, with no view to show the next one in.
CnToastView::~CnToastView()
{
    if (!m_inQueue)
        return;
    queue().removeAll(this);
    queue().removeAll(nullptr);
    if (!queue().isEmpty())
        Scheduler::instance()->singleShot(0, queueClock(), [] { nextToastInView(nullptr); });
}

void CnToastView::setLableText(const QString& text)
{
    m_shown = false;
    delete m_textLabel;
    m_textLabel = new Label(this);
    m_textLabel->setFont(Font::systemFontOfSize(14));
    m_textLabel->setTextColor(Qt::white);
    m_textLabel->setText(text);
    m_textLabel->sizeToFit();
    m_textLabel->move(kLabelX, kLabelY);
    m_textLabel->show();
}

void CnToastView::placeIn(const QWidget* view)
{
    const QSize label = m_textLabel->size();
    const int viewWidth = view ? view->width() : 0;
    setGeometry((viewWidth - label.width()) / 2 - kLabelX, Screen::bounds().height() - kDistanceFromBottom,
        label.width() + 2 * kLabelX, label.height() + 2 * kLabelY);
}

void CnToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect(), 5, 5);
    painter.fillPath(box, QColor(0, 0, 0, 153));
    if (m_shown || !isDrawnWhole())
        return;
    m_shown = true;
    QMetaObject::invokeMethod(this, &CnToastView::shown, Qt::QueuedConnection);
}

// A toast that is still fading in is drawn through its opacity effect.
bool CnToastView::isDrawnWhole() const
{
    return isOnScreen(this) && View::alpha(this) >= 1.0;
}

CnToastView* CnToastView::toastInViewWithText(QWidget* view, const QString& text)
{
    auto* toast = new CnToastView(text);
    toast->placeIn(view);
    View::setAlpha(toast, 0);
    toast->m_inQueue = true;
    toast->m_target = view;
    toast->m_forWindow = qobject_cast<Window*>(view) != nullptr;
    const bool waiting = !queue().isEmpty();
    queue().append(toast);
    if (!waiting)
        nextToastInView(view);
    return toast;
}

void CnToastView::nextToastInView(QWidget* view)
{
    queue().removeAll(nullptr);
    if (queue().isEmpty())
        return;
    CnToastView* toast = queue().first();
    view = toast->viewAfter(view);
    if (!view) {
        toast->fadeToastOut();
        return;
    }
    toast->showIn(view);
    if (toast->m_forWindow && !isOnScreen(view)) {
        toast->m_waitingForScreen = true;
        QCoreApplication::instance()->installEventFilter(toast);
        return;
    }
    toast->fadeInQueued();
}

// A window that has never been exposed, or is minimized, draws nothing.
bool CnToastView::isOnScreen(const QWidget* view)
{
    const QWindow* surface = view->window()->windowHandle();
    return surface && surface->isExposed();
}

// A window's message takes its time once its window shows: a window that comes on screen late, as at a slow start,
// does not see it come and go unseen.
bool CnToastView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_waitingForScreen || event->type() != QEvent::Expose || watched != window()->windowHandle()
        || !isOnScreen(this))
        return false;
    m_waitingForScreen = false;
    QCoreApplication::instance()->removeEventFilter(this);
    fadeInQueued();
    return false;
}

void CnToastView::fadeInQueued()
{
    m_fade = Animation::run(this, kFadeInMs, QEasingCurve::Linear, [this](qreal p) { View::setAlpha(this, p); });
    QPointer<CnToastView> shown(this);
    Scheduler::instance()->singleShot(kShownMs, queueClock(), [shown] {
        if (shown)
            shown->fadeToastOut();
    });
}

// The queue shows a waiting toast where the toast before it was, except that a window is neither taken over
// nor handed on. A window's message whose window has gone shows in the window the app shows now, if any: the
// screen before it has nothing to do with it.
QWidget* CnToastView::viewAfter(QWidget* previous) const
{
    if (m_forWindow)
        return m_target ? m_target.data() : Window::keyWindow();
    if (qobject_cast<Window*>(previous))
        return m_target;
    return previous;
}

void CnToastView::fadeToastOut()
{
    const double from = View::alpha(this);
    m_fade = Animation::run(
        this, kQueuedFadeOutMs, QEasingCurve::Linear, [this, from](qreal p) { View::setAlpha(this, from * (1 - p)); },
        [this] {
            QPointer<QWidget> view = parentWidget();
            m_inQueue = false;
            queue().removeAll(this);
            leaveView();
            deleteLater();
            if (!queue().isEmpty())
                nextToastInView(view);
        });
}

void CnToastView::showToastText(QWidget* view, const QString& text)
{
    CnToastView* toast = shared();
    if (!toast) {
        toast = new CnToastView(text);
        shared() = toast;
    } else {
        Scheduler::instance()->cancel(toast->m_hide);
        toast->m_fade.stop();
        View::setAlpha(toast, 0);
        toast->leaveView();
        toast->setLableText(text);
    }
    if (!view)
        return;
    toast->placeIn(view);
    View::setAlpha(toast, 0);
    if (qobject_cast<Window*>(view))
        toast->move(toast->x(), toast->y() + kWindowShift);
    toast->showIn(view);
    toast->m_fade
        = Animation::run(toast, kFadeInMs, QEasingCurve::Linear, [toast](qreal p) { View::setAlpha(toast, p); });
    toast->m_hide = Scheduler::instance()->singleShot(kShownMs, toast, [toast] { toast->hideToast(); });
}

void CnToastView::hideToast()
{
    m_fade = Animation::run(
        this, kSharedFadeOutMs, QEasingCurve::Linear, [this](qreal p) { View::setAlpha(this, 1 - p); },
        [this] { leaveView(); });
}

// In a window the toast stays over whatever screen comes on top while it shows.
void CnToastView::showIn(QWidget* view)
{
    setParent(view);
    show();
    raise();
    if (qobject_cast<Window*>(view))
        m_onTop = std::make_unique<StayOnTop>(this);
}

void CnToastView::leaveView()
{
    m_onTop.reset();
    View::removeFromSuperview(this);
}

QList<CnToastView*> CnToastView::queuedToasts()
{
    QList<CnToastView*> toasts;
    for (const QPointer<CnToastView>& toast : std::as_const(queue())) {
        if (toast)
            toasts.append(toast);
    }
    return toasts;
}

CnToastView* CnToastView::sharedToast()
{
    return shared();
}

} // namespace lantu
