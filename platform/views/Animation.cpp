#include "platform/views/Animation.h"

namespace lantu {

Animation Animation::run(QObject* owner, qint64 durationMs, QEasingCurve::Type curve, Step step, Completion completion)
{
    if (durationMs <= 0) {
        step(1.0);
        if (completion)
            completion();
        return {};
    }
    Scheduler* scheduler = Scheduler::instance();
    const qint64 start = scheduler->now();
    const QEasingCurve easing(curve);
    Animation animation;
    animation.m_frames = scheduler->repeating(kFrameMs, owner, [scheduler, start, durationMs, easing, step] {
        const qreal linear = qBound<qreal>(0.0, qreal(scheduler->now() - start) / qreal(durationMs), 1.0);
        step(easing.valueForProgress(linear));
    });
    const Scheduler::Handle frames = animation.m_frames;
    animation.m_end = scheduler->singleShot(durationMs, owner, [scheduler, frames, step, completion] {
        scheduler->cancel(frames);
        step(1.0);
        if (completion)
            completion();
    });
    return animation;
}

void Animation::stop()
{
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_frames);
    scheduler->cancel(m_end);
    m_frames = 0;
    m_end = 0;
}

bool Animation::isRunning() const
{
    return m_end != 0 && Scheduler::instance()->isActive(m_end);
}

} // namespace lantu
