#pragma once

#include "foundation/ui/CircularProgressDelegate.h"
#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QWidget>

namespace lantu {

// A ring that runs out over a duration (the home screen's voice-recording ring): whole at the first step,
// its gap opening clockwise from the top at every 0.03-second step of its own timer, which goes through
// the Scheduler. The delegate hears every step. The ring belongs to its parent view.
class CircularProgressView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kStepMs = 30;

    CircularProgressView(
        const QRect& frame, const QColor& progressColor, float lineWidth, float duration, QWidget* parent = nullptr);

    // One step at once, then one every 0.03 s until the ring runs out. While the ring runs it does nothing:
    // the ring keeps its one timer.
    void play();
    // Stops the timer and sets the progress back to 0; the ring is not drawn anew.
    void pause();
    bool isPlaying() const;

    float progress() const { return m_progress; }
    void setProgress(float progress);
    QColor progressColor() const { return m_progressColor; }
    void setProgressColor(const QColor& color);
    float lineWidth() const { return m_lineWidth; }
    void setLineWidth(float lineWidth);
    float duration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    CircularProgressDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CircularProgressDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateProgressCircle();
    void stopTimer();

    QColor m_progressColor;
    float m_lineWidth;
    float m_duration;
    float m_progress = 0;
    // The elapsed fraction as the steps add it up; progress is its single-precision copy.
    double m_i = 0;
    Scheduler::Handle m_timer = 0;
    DelegatePointer<CircularProgressDelegate> m_delegate;
};

} // namespace lantu
