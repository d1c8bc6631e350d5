#pragma once

#include "platform/Scheduler.h"

#include <QEasingCurve>

#include <functional>

namespace lantu {

// A timed change of a view's look (a fade, a slide), driven by the Scheduler so that tests move it with the
// manual clock. The step receives the eased progress from 0 to 1 about once a frame and exactly 1 when the
// duration is over; the completion runs right after that last step. Stopping an animation leaves the view
// where it is: no further step and no completion. Everything ends when the owner is destroyed.
class Animation final
{
public:
    using Step = std::function<void(qreal progress)>;
    using Completion = std::function<void()>;

    static constexpr qint64 kFrameMs = 16;

    Animation() = default;

    // A duration of 0 or less runs the last step and the completion at once.
    static Animation run(
        QObject* owner, qint64 durationMs, QEasingCurve::Type curve, Step step, Completion completion = {});

    void stop();
    bool isRunning() const;

private:
    Scheduler::Handle m_frames = 0;
    Scheduler::Handle m_end = 0;
};

} // namespace lantu
