#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "ride/CountDownViewDelegate.h"

#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <QWidget>

namespace lantu {

// The full-screen count-down before one of a passenger's first quick calls: the digits 5 to 1 pop up one a
// second over a dimmed screen (viewBg, which the owner puts beneath it), with a cancel button. When the
// count runs out it fades and reports its place once; a cancel fades it and reports nothing. It pauses
// while the application is inactive and goes on with the next digit. A count that has ended (run out or
// cancelled) never starts again, so one count-down reports at most once. A finger resting on "取消" holds
// the count, its end and its report until it lifts: lifted on the button, it cancels; slid off, the count
// goes on.
//
// Made by the home screen, which adds it and viewBg to its view (Qt then owns both) and is its delegate,
// held without ownership. It removes itself and viewBg 1.5 s after its end. Main thread only; its ticks and
// delays go through the Scheduler.
class CountDownView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStartIndex = 6;
    static constexpr qint64 kTickMs = 1000;
    static constexpr qint64 kPopMs = 500;
    static constexpr qint64 kFadeMs = 200;
    static constexpr qint64 kReportDelayMs = 200;
    static constexpr qint64 kRemoveDelayMs = 1500;

    explicit CountDownView(const QRect& frame, QWidget* parent = nullptr);
    ~CountDownView() override;
    Q_DISABLE_COPY_MOVE(CountDownView)

    QWidget* viewBg() const { return m_viewBg; }
    void setDelegate(CountDownViewDelegate* delegate) { m_delegate = delegate; }
    void setCustomTag(const QVariantMap& place) { m_place = place; }
    QVariantMap customTag() const { return m_place; }

    void reStartCountDown();
    void stopCountDown();
    void countDown();
    void cancleCountDown();

    int currentIndex() const { return m_currentIndex; }
    bool isCounting() const { return m_timer != 0; }
    bool isCancelled() const { return m_cancelled; }
    ImageView* imgvCount() const { return m_imgvCount; }
    ImageView* imgvCount1() const { return m_imgvCount1; }
    ImageView* imgvTemp() const { return m_imgvTemp; }
    Button* btnCancle() const { return m_btnCancle; }

private:
    void initViews();
    void hideView(bool report);
    void countDownComplete();
    void removeViews();
    void popDigit();
    bool held() const;
    void cancelLifted();

    QRect m_frameRect;
    QPointer<QWidget> m_viewBg;
    QPointer<ImageView> m_imgvCountBg;
    QPointer<ImageView> m_imgvCount;
    QPointer<ImageView> m_imgvCount1;
    QPointer<ImageView> m_imgvTemp;
    QPointer<Button> m_btnCancle;
    DelegatePointer<CountDownViewDelegate> m_delegate;
    QVariantMap m_place;
    int m_currentIndex = kStartIndex;
    bool m_cancelled = false;
    bool m_ended = false;
    // The report, and the removal after it, wait for a finger on "取消" to lift.
    bool m_reportHeld = false;
    bool m_removalHeld = false;
    Scheduler::Handle m_timer = 0;
    Scheduler::Handle m_reportCall = 0;
    Scheduler::Handle m_removeCall = 0;
    Animation m_pop;
    Animation m_fade;
};

} // namespace lantu
