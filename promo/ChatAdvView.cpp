#include "promo/ChatAdvView.h"

#include "foundation/ui/CnHelperViews.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace lantu {

namespace {

const QColor kTitleColour = QColor::fromRgbF(0.49609375, 0.32421875, 0.125, 1);
const QColor kButtonShadow = QColor::fromRgbF(0.22265625, 0.45703125, 0, 1);

} // namespace

ChatAdvView::ChatAdvView(const QRect& frame, const QVariantList& adv, ChatAdvClickDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , m_marrayAd(adv)
    , m_chatClickDele(delegate)
{
    setGeometry(frame);
    const int h = frame.height();
    m_imgvLogo = new ImageView(this);
    m_imgvLogo->setGeometry(12, 6, 40, 40);
    m_lbDesc = new Label(this);
    m_lbDesc->setFont(Font::systemFontOfSize(14));
    m_lbDesc->setTextColor(kTitleColour);
    m_lbSubdesc = new Label(this);
    m_lbSubdesc->setGeometry(60, 25, 181, 20);
    m_lbSubdesc->setFont(Font::systemFontOfSize(12));
    m_btnOperate = new Button(this);
    m_btnOperate->setGeometry(255, (h - 27) / 2, 56, 27);
    const QMarginsF caps(5, 5, 5, 5);
    m_btnOperate->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("chat_ad_button.png"), caps),
        Button::State::Normal);
    m_btnOperate->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("chat_ad_button_press.png"), caps),
        Button::State::Highlighted);
    m_btnOperate->setTitleColor(Qt::white, Button::State::Normal);
    m_btnOperate->setTitleShadowColor(kButtonShadow, Button::State::Normal);
    m_btnOperate->titleLabel()->setFont(Font::systemFontOfSize(14));
    connect(m_btnOperate, &Button::clicked, this, [this] { onClickAd(); });
    fill();
}

void ChatAdvView::setMarrayAd(const QVariantList& adv)
{
    m_marrayAd = adv;
}

void ChatAdvView::fill()
{
    const QVariantMap adv = m_marrayAd.value(0).toMap();
    const QString icon = adv.value(QStringLiteral("icon")).toString();
    m_imgvLogo->setVisible(!icon.isEmpty());
    if (!icon.isEmpty())
        m_imgvLogo->setImage(Image::named(icon));
    const int x = icon.isEmpty() ? 12 : 60;
    const QString subdesc = adv.value(QStringLiteral("subdesc")).toString();
    m_lbDesc->setGeometry(x, subdesc.isEmpty() ? 13 : 5, 181, 20);
    m_lbDesc->setText(adv.value(QStringLiteral("desc")).toString());
    m_lbSubdesc->move(x, 25);
    m_lbSubdesc->setVisible(!subdesc.isEmpty());
    m_lbSubdesc->setText(subdesc);
    m_btnOperate->setTitle(adv.value(QStringLiteral("btntext")).toString(), Button::State::Normal);
}

void ChatAdvView::onClickAd()
{
    if (m_marrayAd.isEmpty())
        return;
    if (ChatAdvClickDelegate* delegate = m_chatClickDele.get())
        delegate->chatAdvClick(m_marrayAd.constFirst().toMap());
}

} // namespace lantu
