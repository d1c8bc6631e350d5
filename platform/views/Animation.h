#pragma once

#include "platform/Scheduler.h"

#include <QEasingCurve>
#include <QPointer>

#include <functional>

namespace lantu {

// A timed change of a view's look (a fade, a slide), driven by the Scheduler so that tests move it with the
// manual clock. The step receives the eased progress from 0 to 1 about once a frame and exactly 1 when the
// duration is over; the completion runs right after that last step.
//
// An Animation is the one handle of its run, kept where the animated value is kept (one member per property
// that moves). Giving that handle a new run ends the run it held, as does stopping or destroying it: an
// ended run leaves the view where it is and neither steps nor completes again. So a slide started while the
// previous slide of the same property is still on its way takes over from where that one stopped, and its
// completion is the only one that runs. Everything also ends when the owner is destroyed. Main thread only.
class Animation final
{
public:
    using Step = std::function<void(qreal progress)>;
    using Completion = std::function<void()>;

    static constexpr qint64 kFrameMs = 16;

    Animation() = default;
    ~Animation();
    Animation(Animation&& other) noexcept;
    Animation& operator=(Animation&& other) noexcept;
    Q_DISABLE_COPY(Animation)

    // A duration of 0 or less runs the last step at once and the completion at the scheduler's next turn: a
    // completion never runs before the handle is returned, so it may start the next run on that handle.
    [[nodiscard]] static Animation run(
        QObject* owner, qint64 durationMs, QEasingCurve::Type curve, Step step, Completion completion = {});

    void stop();
    bool isRunning() const;

private:
    // The run's timers belong to this object: deleting it ends the run, and the owner's end deletes it.
    QPointer<QObject> m_run;
};

} // namespace lantu
