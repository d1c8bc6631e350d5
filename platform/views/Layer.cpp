/*
 * Plays a transition by covering the view with a child overlay that paints two grabbed pictures.
 * addAnimation grabs the current picture, ends any running transitions and puts the overlay up. A
 * zero-delay Scheduler call then runs start, which grabs the changed view and drives the overlay's
 * progress through an Animation; finish removes the overlay when that completes.
 * transitionFinished is emitted when finish or a removal empties m_animations, never by
 * addAnimation.
 */
#include "platform/views/Layer.h"

#include <QPainter>
#include <QWidget>

namespace lantu {

namespace {

// Covers the view while a transition runs, painting the old and the new picture at their places.
class TransitionOverlay final : public QWidget
{
public:
    // Made as a child of the view, covering its whole rect and raised above its siblings, so it
    // sits over the view from the moment the transition is added.
    TransitionOverlay(QWidget* view, const Transition& transition, QPixmap from)
        : QWidget(view)
        , m_transition(transition)
        , m_from(std::move(from))
    {
        setGeometry(view->rect());
        raise();
        show();
    }

    void setTo(QPixmap to)
    {
        m_to = std::move(to);
        update();
    }

    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

protected:
    // Positions follow sideOffset. With FromRight on a 400-point-wide view at p = 0.25, MoveIn
    // draws the new picture at x = 300 over the still old one. Push draws the old at x = -100 and
    // the new at 300. Reveal slides the old one to x = -100 above the new one. Fade paints the new
    // picture over the old at opacity p.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPointF side = sideOffset();
        const qreal p = m_progress;
        switch (m_transition.type) {
        case Transition::Type::Fade:
            painter.drawPixmap(0, 0, m_from);
            painter.setOpacity(p);
            painter.drawPixmap(0, 0, m_to);
            break;
        case Transition::Type::MoveIn:
            painter.drawPixmap(0, 0, m_from);
            painter.drawPixmap(side * (1 - p), m_to);
            break;
        case Transition::Type::Push:
            painter.drawPixmap(-side * p, m_from);
            painter.drawPixmap(side * (1 - p), m_to);
            break;
        case Transition::Type::Reveal:
            painter.drawPixmap(0, 0, m_to);
            painter.drawPixmap(-side * p, m_from);
            break;
        }
    }

private:
    // Where the new picture starts: on the side the movement comes from.
    QPointF sideOffset() const
    {
        switch (m_transition.subtype) {
        case Transition::Subtype::FromRight:
            return { qreal(width()), 0 };
        case Transition::Subtype::FromLeft:
            return { -qreal(width()), 0 };
        case Transition::Subtype::FromTop:
            return { 0, -qreal(height()) };
        case Transition::Subtype::FromBottom:
            return { 0, qreal(height()) };
        }
        return {};
    }

    Transition m_transition;
    QPixmap m_from;
    QPixmap m_to;
    qreal m_progress = 0;
};

} // namespace

Layer::Layer(QWidget* view)
    : QObject(view)
    , m_view(view)
{
}

Layer* Layer::of(QWidget* view)
{
    // The layer is a QObject child of its view, so it is found again here and is deleted with the
    // view.
    if (auto* layer = view->findChild<Layer*>(QString(), Qt::FindDirectChildrenOnly))
        return layer;
    return new Layer(view);
}

Layer* Layer::transitionOver(const QWidget* widget)
{
    // Walks up the parent chain, checking only each widget's direct child layer; a layer with no
    // entries does not count.
    for (; widget; widget = widget->parentWidget()) {
        auto* layer = widget->findChild<Layer*>(QString(), Qt::FindDirectChildrenOnly);
        if (layer && !layer->m_animations.empty())
            return layer;
    }
    return nullptr;
}

void Layer::addAnimation(const Transition& transition, const QString& key)
{
    // Grabbed before endAll, while any running overlay is still a visible child, so the new
    // transition starts from what was on screen.
    const QPixmap from = m_view->grab();
    endAll();
    Running& running = m_animations[key];
    running.transition = transition;
    running.overlay = new TransitionOverlay(m_view, transition, from);
    // The second picture is taken later from the Scheduler rather than here, so changes the caller
    // makes to the view after this call are in it.
    running.capture = Scheduler::instance()->singleShot(0, this, [this, key] { start(key); });
}

void Layer::start(const QString& key)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end() || !it->second.overlay)
        return;
    Running& running = it->second;
    auto* overlay = static_cast<TransitionOverlay*>(running.overlay.data());
    // Hidden while grabbing so the overlay itself is not part of the new picture, then shown and
    // raised again.
    overlay->hide();
    overlay->setTo(m_view->grab());
    overlay->show();
    overlay->raise();
    running.animation = Animation::run(
        this, running.transition.durationMs, running.transition.timing,
        [overlay = running.overlay](qreal progress) {
            // The lambda holds the overlay by QPointer, so progress arriving after the overlay is
            // gone is dropped.
            if (overlay)
                static_cast<TransitionOverlay*>(overlay.data())->setProgress(progress);
        },
        [this, key] { finish(key); });
}

void Layer::finish(const QString& key)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end())
        return;
    delete it->second.overlay;
    m_animations.erase(it);
    if (m_animations.empty())
        Q_EMIT transitionFinished();
}

void Layer::end(Running& running)
{
    // Cancels a capture that has not run yet, so start is not called later for this entry.
    Scheduler::instance()->cancel(running.capture);
    delete running.overlay;
}

void Layer::removeAnimationForKey(const QString& key)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end())
        return;
    end(it->second);
    m_animations.erase(it);
    if (m_animations.empty())
        Q_EMIT transitionFinished();
}

void Layer::removeAllAnimations()
{
    if (m_animations.empty())
        return;
    endAll();
    Q_EMIT transitionFinished();
}

// Emits nothing, because addAnimation calls it to make room for the next transition.
void Layer::endAll()
{
    for (auto& [key, running] : m_animations)
        end(running);
    m_animations.clear();
}

std::optional<Transition> Layer::animationForKey(const QString& key) const
{
    const auto it = m_animations.find(key);
    if (it == m_animations.end())
        return std::nullopt;
    return it->second.transition;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto& [key, running] : m_animations)
        keys.append(key);
    return keys;
}

} // namespace lantu
