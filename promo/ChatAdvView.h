#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "promo/ChatAdRotation.h"
#include "promo/ChatAdvClickDelegate.h"

#include <QPointer>
#include <QWidget>

namespace lantu {

// The conversation's rotating advertisement bar: one advert at a time (an optional icon, a title, an
// optional subtitle, a button); the next slides up from below in 0.8 s and stays for its "interval". The
// display of every advert from the service is timed in slot 2 of AdvManager; the host's own item ("advid"
// −1, a resource icon) is never counted and ends the slot's display as it slides in. A press on the
// button hands the shown advert to the delegate (held without ownership). Icons from the web load
// through ImageLoader (http and https, 1 MiB, 1024 × 1024 pixels at most); a failure leaves a plain
// placeholder, and an icon that arrives after its view set was refilled is dropped. A stop also cancels
// the slide that a running slide would schedule. Owned by its host view; main thread.
class ChatAdvView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIconX = 74;
    static constexpr int kPlainX = 20;
    static constexpr int kTitleYWithSubtitle = 5;
    static constexpr int kTitleYAlone = 13;
    static constexpr int kMaxIconSide = 1024;

    // A view set: what shows one advert.
    struct ViewSet
    {
        QPointer<ImageView> imgvLogo;
        QPointer<Label> lbDesc;
        QPointer<Label> lbSubdesc;
        QPointer<Button> btnOperate;
        int generation = 0;
        int x = kIconX;
        int titleY = kTitleYAlone;
    };

    ChatAdvView(
        const QRect& frame, const QVariantList& adverts, ChatAdvClickDelegate* delegate, QWidget* parent = nullptr);
    ~ChatAdvView() override;
    Q_DISABLE_COPY_MOVE(ChatAdvView)

    void startInfoAnimation();
    void stopInfoAnimation();
    void setMarrayAd(const QVariantList& adverts);
    QVariantList marrayAd() const { return m_rotation.adverts(); }
    int currentAdIndex() const { return m_rotation.currentAdIndex(); }
    bool isScollerAd() const { return m_sliding; }
    void onClickAd();

    const ViewSet& viewSet(int index) const { return index == 0 ? m_set1 : m_set2; }
    // The set on screen (when no slide runs).
    const ViewSet& shownSet() const;
    // A decoded icon, or a null image for bytes that are no picture or one over 1024 × 1024 pixels.
    static QImage iconFromBytes(const QByteArray& bytes);

private:
    void buildSet(ViewSet& set);
    void fill(ViewSet& set, const QVariantMap& advert);
    void loadIcon(ViewSet& set, const QUrl& url);
    void scrollText();
    void place(ViewSet& set, int dy, int x, int titleY);
    bool isParked(const ViewSet& set) const;
    int h() const { return m_frameSelf.height(); }
    int buttonY() const { return (h() - 27) / 2; }

    QRect m_frameSelf;
    ChatAdRotation m_rotation;
    DelegatePointer<ChatAdvClickDelegate> m_chatClickDele;
    bool m_sliding = false;
    bool m_running = false;
    Scheduler::Handle m_next = 0;
    Animation m_slide;
    QWidget* m_viewContent = nullptr;
    ViewSet m_set1;
    ViewSet m_set2;
};

} // namespace lantu
