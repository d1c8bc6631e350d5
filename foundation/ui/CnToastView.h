#pragma once

#include "platform/Scheduler.h"
#include "platform/views/Animation.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace lantu {

class Label;
class StayOnTop;

// A short message that needs no answer: a dark rounded box with one line of white text near the bottom of
// a view, fading in, staying two seconds and fading out.
//
// Queued toasts (toastInViewWithText) each get a box of their own and follow one another: while one is
// up, the next waits and is then shown in the view of the one before it. A window is never passed on that
// way: a toast that came for a window shows in its window (in the key window once its own has gone, or
// nowhere when none is left), and a toast that follows a window's toast shows in its own view, so only the
// window's own messages stay over every screen. The shared toast (showToastText) is one box for the whole
// run; a new text replaces the one on screen and starts its time again.
// A window's toast waits, first in the queue, for its window to come on screen before it fades in and its time starts.
// A toast shown in a window stays over the screens put on top while it shows. Toasts waiting in the queue
// belong to the queue, a toast on screen to its view. A toast says when its text has been shown: drawn whole,
// once faded in, on a window that is on screen.
class CnToastView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kFadeInMs = 500;
    static constexpr qint64 kShownMs = 2000;
    static constexpr qint64 kQueuedFadeOutMs = 300;
    static constexpr qint64 kSharedFadeOutMs = 200;

    explicit CnToastView(const QString& text);
    ~CnToastView() override;

    Label* textLabel() const { return m_textLabel; }

    // The toast queued, for whoever waits for it to be shown.
    static CnToastView* toastInViewWithText(QWidget* view, const QString& text);
    static void showToastText(QWidget* view, const QString& text);

    // The queued toasts, the one on screen first; the shared toast once made.
    static QList<CnToastView*> queuedToasts();
    static CnToastView* sharedToast();

Q_SIGNALS:
    // Once for its text, from the event loop after the first frame that drew it whole on a window on screen. A toast
    // that goes before, still waiting or fading in, or whose window never showed, was not shown.
    void shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isOnScreen(const QWidget* view);
    bool isDrawnWhole() const;
    void fadeInQueued();
    static void nextToastInView(QWidget* view);
    QWidget* viewAfter(QWidget* previous) const;
    void fadeToastOut();
    void setLableText(const QString& text);
    void hideToast();
    void placeIn(const QWidget* view);
    void showIn(QWidget* view);
    void leaveView();

    Label* m_textLabel = nullptr;
    Animation m_fade;
    Scheduler::Handle m_hide = 0;
    bool m_inQueue = false;
    QPointer<QWidget> m_target;
    // Queued for a window, which m_target no longer tells once that window has gone.
    bool m_forWindow = false;
    bool m_shown = false;
    bool m_waitingForScreen = false;
    std::unique_ptr<StayOnTop> m_onTop;
};

} // namespace lantu
