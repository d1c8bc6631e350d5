#pragma once

#include "platform/Scheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Label.h"

#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace lantu {

// The card that pops up over the conversation's map when a driver has taken the order: "您已被抢单!" with
// an advert name and a tip word of the order-accepted advertisement slot. Filled with a name, it bounces in
// from a tenth of its size (0.5 s, two bounces; the card paints itself scaled, in a frame grown for the
// bounce's largest size, so no part of it is cut at the card's edge), stays 4 seconds while it is
// on a host, fades out in 0.5 s and deletes itself; a tap fades it out at once. From filling to removal
// its display is timed in slot 1 of AdvManager under {"advid": the id given}; the display ends once, also
// when the host goes first. A tap is never counted as a click. Owned by its host view; main thread.
class AcceptAdvView final : public QWidget
{
    Q_OBJECT
public:
    enum class State { Built, Bouncing, Shown, Fading, Removed };

    static constexpr qint64 kBounceMs = 500;
    static constexpr qint64 kShownMs = 4000;
    static constexpr qint64 kFadeMs = 500;
    static constexpr qreal kStartScale = 0.1;
    static constexpr qreal kBounceDamping = 3;
    static constexpr int kNameGap = 10;

    explicit AcceptAdvView(const QRect& frame, QWidget* parent = nullptr);
    ~AcceptAdvView() override;
    Q_DISABLE_COPY_MOVE(AcceptAdvView)

    // Does nothing when the name is not a non-empty text. An empty word keeps "成功上车!".
    void setAdvInfoWithWordWithAdvId(const QVariant& name, const QVariant& word, const QVariant& advId);
    void hideView();
    void tapView();
    void handleSingleTap();

    State state() const { return m_state; }
    QVariant advId() const { return m_advId; }
    // The id every slot-1 record carries, passed on unchanged.
    void setAdvId(const QVariant& advId) { m_advId = advId; }
    Label* advName() const { return m_advName; }
    Label* advNameNext() const { return m_advNameNext; }
    Label* advWord() const { return m_advWord; }
    // The scale the card paints itself at: below or above 1 only while it bounces.
    qreal scale() const { return m_scale; }
    // The bounce's curve: 0.1 at the start, 1 at the end, overshooting twice on the way.
    static qreal bounceScale(qreal progress);
    // The card's frame in its host, also while it bounces in a larger one.
    QRect cardFrame() const { return m_cardFrame.value_or(geometry()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Label* addLabel(const QRect& frame, qreal size, const QString& text);
    void animationDidStop();
    void growForBounce();
    void bounceTo(qreal scale);
    QRectF scaledCard() const;
    void endDisplay();
    QVariantMap record() const;

    State m_state = State::Built;
    QVariant m_advId;
    bool m_timing = false;
    qreal m_scale = 1;
    QPixmap m_snapshot;
    // The card's own frame while the widget is grown for the bounce.
    std::optional<QRect> m_cardFrame;
    QWidget* m_content = nullptr;
    QPointer<Label> m_advName;
    QPointer<Label> m_advNameNext;
    QPointer<Label> m_advWord;
    Animation m_animation;
    Scheduler::Handle m_hide = 0;
};

} // namespace lantu
