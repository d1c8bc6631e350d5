#include "promo/AcceptAdvView.h"

#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"

#include <QMouseEvent>

namespace lantu {

AcceptAdvView::AcceptAdvView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("lantu--AcceptAdvView { background: #fffdf3; border: 1px solid #c9b98f; "
                                 "border-radius: 8px; }"));
    m_advName = new Label(this);
    m_advName->setGeometry(30, 10, 140, 26);
    m_advName->setFont(Font::systemFontOfSize(16));
    m_advName->setText(Localization::text("岚途打车") + Localization::text("提醒您:"));
    auto* accepted = new Label(this);
    accepted->setGeometry(30, 38, 190, 26);
    accepted->setFont(Font::boldSystemFontOfSize(18));
    accepted->setText(Localization::text("您已被抢单!"));
    m_advWord = new Label(this);
    m_advWord->setGeometry(85, 65, 140, 30);
    m_advWord->setFont(Font::systemFontOfSize(14));
    m_advWord->setText(Localization::text("成功上车!"));
}

void AcceptAdvView::setAdvInfoWithWordWithAdvId(const QString& name, const QString& word, const QVariant& advId)
{
    if (name.isEmpty())
        return;
    m_advId = advId;
    m_advName->setText(name + Localization::text("提醒您:"));
    if (!word.isEmpty())
        m_advWord->setText(word);
    show();
    raise();
}

void AcceptAdvView::hideView()
{
    hide();
    deleteLater();
}

void AcceptAdvView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    hideView();
}

} // namespace lantu
