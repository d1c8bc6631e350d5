#include "foundation/ui/CnTextField.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/views/Font.h"

#include <QPainter>
#include <QtMath>

namespace lantu {

namespace {

const QString kDefaultBackground = QStringLiteral("input_box.png");
constexpr qreal kBackgroundCap = 10;

} // namespace

CnTextField::CnTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setUp(kDefaultBackground);
}

CnTextField::CnTextField(const QRect& frame, QWidget* parent)
    : QLineEdit(parent)
{
    setGeometry(frame);
    setUp(kDefaultBackground);
}

CnTextField::CnTextField(
    const QRect& frame, const QString& bgImg, qreal dleft, qreal dright, qreal dtop, qreal dbuttom, QWidget* parent)
    : QLineEdit(parent)
    , m_dtop(dtop)
    , m_dbuttom(dbuttom)
    , m_dleft(dleft)
    , m_dright(dright)
{
    setGeometry(frame);
    setUp(CnHelper::isEmpty(bgImg) ? kDefaultBackground : bgImg);
}

// The line edit lays its text out in its contents less the text margins, so the margins carry the text rect.
void CnTextField::setUp(const QString& backgroundName)
{
    setFrame(false);
    setFont(Font::systemFontOfSize(15));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    setTextMargins(qRound(m_dleft), qRound(m_dtop), qRound(m_dright), qRound(m_dbuttom));
    setBackground(CnHelperViews::resizeSourceWithImageNameWithInsets(
        backgroundName, Image::edgeInsets(kBackgroundCap, kBackgroundCap, kBackgroundCap, kBackgroundCap)));
}

QRectF CnTextField::textRectForBounds(const QRectF& bounds) const
{
    return { bounds.x() + m_dleft, bounds.y() + m_dtop, bounds.width() - m_dleft - m_dright,
        bounds.height() - m_dtop - m_dbuttom };
}

QRectF CnTextField::placeholderRectForBounds(const QRectF& bounds) const
{
    return textRectForBounds(bounds);
}

QRectF CnTextField::editingRectForBounds(const QRectF& bounds) const
{
    return textRectForBounds(bounds);
}

void CnTextField::setBackground(const Image& background)
{
    m_background = background;
    update();
}

void CnTextField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        m_background.drawInRect(&painter, rect());
    }
    QLineEdit::paintEvent(event);
}

} // namespace lantu
