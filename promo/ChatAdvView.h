#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

namespace lantu {

// Who hears a press on the advertisement bar's button, with the advert shown.
class ChatAdvClickDelegate
{
public:
    virtual ~ChatAdvClickDelegate() = default;
    virtual void chatAdvClick(const QVariantMap& adv) = 0;

protected:
    ChatAdvClickDelegate() = default;
};

// The advertisement bar above a driver's conversation. For now it shows its first advert (icon, text and
// button) and passes a press to its delegate; rotating through the adverts and counting their display come
// with the advertisement screens. Owned by the view it is added to; main thread only.
class ChatAdvView final : public QWidget
{
    Q_OBJECT
public:
    ChatAdvView(const QRect& frame, const QVariantList& adv, ChatAdvClickDelegate* delegate, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ChatAdvView)

    void startInfoAnimation() { }
    void stopInfoAnimation() { }
    QVariantList marrayAd() const { return m_marrayAd; }
    void setMarrayAd(const QVariantList& adv);
    void onClickAd();
    Button* btnOperate() const { return m_btnOperate; }

private:
    void fill();

    QVariantList m_marrayAd;
    DelegatePointer<ChatAdvClickDelegate> m_chatClickDele;
    QPointer<ImageView> m_imgvLogo;
    QPointer<Label> m_lbDesc;
    QPointer<Label> m_lbSubdesc;
    QPointer<Button> m_btnOperate;
};

} // namespace lantu
