#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "promo/ShareItemBtn.h"
#include "promo/TellFriendsViewDelegate.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace lantu {

// The share panel: a shade over the whole window and, sliding up from below, a 207-point panel with four
// targets (the messenger's timeline, the microblog, a messenger chat, the address book) and a cancel
// button. A target tells the delegate (held without ownership) first and then closes the panel; the
// shade takes touches but does nothing. Once closing, the panel takes no more presses, so a delegate
// hears of one target at most. pushTellFriendsView puts a panel on the key window, which owns it until
// the panel removes and deletes itself after closing. Main thread only.
class TellFriendsView final : public QWidget
{
    Q_OBJECT
public:
    enum class State { Opening, Open, Closing };

    static constexpr int kPanelHeight = 207;
    static constexpr qint64 kAnimationMs = 300;
    static constexpr qreal kShadeAlpha = 0.6;

    explicit TellFriendsView(const QRect& frame, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(TellFriendsView)

    static TellFriendsView* pushTellFriendsView(const QRect& frame);

    TellFriendsViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TellFriendsViewDelegate* delegate) { m_delegate = delegate; }
    State state() const { return m_state; }

    Button* shadowBtn() const { return m_shadowBtn; }
    QWidget* sharePannel() const { return m_sharePannel; }
    ShareItemBtn* share2WxTimeline() const { return m_share2WxTimeline; }
    ShareItemBtn* share2Sina() const { return m_share2Sina; }
    ShareItemBtn* share2WxSession() const { return m_share2WxSession; }
    ShareItemBtn* shareContact() const { return m_shareContact; }
    Button* cancelBtn() const { return m_cancelBtn; }

    void actionShare2WxTimeLine();
    void actionShare2Sina();
    void actionShare2WxSession();
    void actionShareContact();
    void actionCancelView();
    void popTellFriendsView() { actionCancelView(); }

private:
    void buildPanel();
    ShareItemBtn* addTarget(int x, const char* title, const QString& image, void (TellFriendsView::*action)());
    void open();
    void share(void (TellFriendsViewDelegate::*operation)());

    DelegatePointer<TellFriendsViewDelegate> m_delegate;
    State m_state = State::Open;
    Animation m_animation;
    QPointer<Button> m_shadowBtn;
    QPointer<QWidget> m_sharePannel;
    QPointer<ImageView> m_sharePannelBg;
    QPointer<ShareItemBtn> m_share2WxTimeline;
    QPointer<ShareItemBtn> m_share2Sina;
    QPointer<ShareItemBtn> m_share2WxSession;
    QPointer<ShareItemBtn> m_shareContact;
    QPointer<Button> m_cancelBtn;
};

} // namespace lantu
