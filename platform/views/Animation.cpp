#include "platform/views/Animation.h"

#include <utility>

namespace lantu {

Animation::~Animation()
{
    stop();
}

Animation::Animation(Animation&& other) noexcept
    : m_run(std::exchange(other.m_run, nullptr))
{
}

Animation& Animation::operator=(Animation&& other) noexcept
{
    if (this != &other) {
        stop();
        m_run = std::exchange(other.m_run, nullptr);
    }
    return *this;
}

// A run without duration takes its last step at once; its completion waits for the scheduler all the same, so it
// never runs before the caller holds the handle, and a completion that starts the next run on that handle keeps it.
Animation Animation::run(QObject* owner, qint64 durationMs, QEasingCurve::Type curve, Step step, Completion completion)
{
    const bool instant = durationMs <= 0;
    if (instant) {
        step(1.0);
        if (!completion)
            return {};
    }
    Scheduler* scheduler = Scheduler::instance();
    // The run is no child of the owner: ending it while the owner is being destroyed then tells the owner
    // nothing.
    auto* run = new QObject;
    if (owner)
        QObject::connect(owner, &QObject::destroyed, run, [run] { delete run; });
    if (!instant) {
        const qint64 start = scheduler->now();
        const QEasingCurve easing(curve);
        scheduler->repeating(kFrameMs, run, [scheduler, start, durationMs, easing, step] {
            const qreal linear = qBound<qreal>(0.0, qreal(scheduler->now() - start) / qreal(durationMs), 1.0);
            step(easing.valueForProgress(linear));
        });
    }
    // The run is over before its last step: a completion that starts the next run of the same handle must
    // not find this one still going.
    const QPointer<QObject> running = run;
    scheduler->singleShot(instant ? 0 : durationMs, run, [running, instant, step, completion] {
        delete running.data();
        if (!instant)
            step(1.0);
        if (completion)
            completion();
    });
    Animation animation;
    animation.m_run = run;
    return animation;
}

void Animation::stop()
{
    delete m_run.data();
    m_run = nullptr;
}

bool Animation::isRunning() const
{
    return !m_run.isNull();
}

} // namespace lantu
