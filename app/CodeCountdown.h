#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

namespace lantu {

// The wait between two SMS code requests: 60 seconds counted down once a second on the Scheduler, the
// first tick at once, so the button reads "获取中 59" down to "获取中 1" and is free again 59 seconds after
// the start. The count only runs while its screen is on display: pause() stops the ticks when the screen
// goes, resume() picks up from the seconds still left when it comes back, or ends the wait when they ran
// out meanwhile, so the button is never left waiting for a count that no longer runs. Owned by the
// sign-in screen; main thread.
class CodeCountdown final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;
    static constexpr qint64 kTickMs = 1000;

    explicit CodeCountdown(QObject* parent = nullptr);

    // "获取中 %d".
    static QString title(int secondsLeft);

    void startCounting();
    void stopCounting();
    void pause();
    void resume();
    // Waiting, whether paused or ticking.
    bool isCounting() const { return m_counting; }
    bool isTicking() const;
    int count() const { return m_count; }

Q_SIGNALS:
    void ticked(int secondsLeft);
    void finished();

private:
    void countDown();
    void startTicks();

    int m_count = kSeconds;
    bool m_counting = false;
    qint64 m_startedAt = 0;
    Scheduler::Handle m_timer = 0;
};

} // namespace lantu
