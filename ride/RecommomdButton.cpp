#include "ride/RecommomdButton.h"

#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace lantu {

RecommomdButton::RecommomdButton(const QRect& frame, QWidget* parent)
    : Button(parent)
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();
    m_imgvLine = new ImageView(Image::named(QStringLiteral("me_line.png")), this);
    m_imgvLine->setGeometry(0, 0, w, 2);
    m_imgHead = new ImageView(this);
    m_imgHead->setGeometry(13, h - 38, 21, 21);
    m_lbText = new Label(this);
    m_lbText->setGeometry(51, h - 38, 120, 23);
    m_lbText->setFont(Font::systemFontOfSize(15));
    m_imgvCheck = new ImageView(this);
    m_imgvCheck->setGeometry(172, h - 38, 20, 21);
    m_lbUnRead = new Label(this);
    // The count label at x 163 overlaps the mark at x 172, so both share the right end of the
    // line.
    m_lbUnRead->setGeometry(163, h - 38, 20, 21);
    m_lbUnRead->setFont(Font::systemFontOfSize(12));
    // Every part lets mouse events through, so a tap anywhere on the row reaches the button
    // itself.
    for (QWidget* part : { static_cast<QWidget*>(m_imgvLine), static_cast<QWidget*>(m_imgHead),
             static_cast<QWidget*>(m_lbText), static_cast<QWidget*>(m_imgvCheck), static_cast<QWidget*>(m_lbUnRead) })
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace lantu
