#include "foundation/ui/CnTextField.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/views/Font.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>

namespace lantu {

namespace {

const QString kDefaultBackground = QStringLiteral("input_box.png");
constexpr qreal kBackgroundCap = 10;
// QLineEdit keeps this much more on each side of its text, inside its contents and text margins
// (QLineEditPrivate::horizontalMargin, which it does not expose).
constexpr int kLineEditInnerMargin = 2;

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
    : CnTextField(
        frame, Look { .bgImg = bgImg, .dleft = dleft, .dright = dright, .dtop = dtop, .dbuttom = dbuttom }, parent)
{
}

CnTextField::CnTextField(const QRect& frame, const Look& look, QWidget* parent)
    : QLineEdit(parent)
    , m_dtop(look.dtop)
    , m_dbuttom(look.dbuttom)
    , m_dleft(look.dleft)
    , m_dright(look.dright)
{
    setGeometry(frame);
    setUp(CnHelper::isEmpty(look.bgImg) ? kDefaultBackground : look.bgImg);
}

void CnTextField::setUp(const QString& backgroundName)
{
    setFrame(false);
    setFont(Font::systemFontOfSize(15));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    applyTextRect();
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

// The line edit lays its text out in the style's contents rectangle less the text margins, and keeps its own
// inner margin on the left and right besides; the text margins take back both, so the text, the placeholder
// and the cursor keep to textRectForBounds() whatever the style.
void CnTextField::applyTextRect()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QRect bounds = rect();
    const QMargins styleInsets(contents.left() - bounds.left(), contents.top() - bounds.top(),
        bounds.right() - contents.right(), bounds.bottom() - contents.bottom());
    const QMargins inner(kLineEditInnerMargin, 0, kLineEditInnerMargin, 0);
    const QMargins wanted(qRound(m_dleft), qRound(m_dtop), qRound(m_dright), qRound(m_dbuttom));
    setTextMargins(wanted - styleInsets - inner);
}

void CnTextField::setBackground(const Image& background)
{
    m_background = background;
    update();
}

void CnTextField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    applyTextRect();
}

void CnTextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        applyTextRect();
}

void CnTextField::setTrailingOverlayWidth(qreal width)
{
    m_trailingOverlayWidth = qMax<qreal>(0, width);
    update();
}

qreal CnTextField::shownTextWidth() const
{
    return qMax<qreal>(0, textRectForBounds(rect()).width() - m_trailingOverlayWidth);
}

bool CnTextField::showsEllipsis() const
{
    if (hasFocus() || text().isEmpty() || echoMode() != QLineEdit::Normal)
        return false;
    return fontMetrics().horizontalAdvance(text()) > shownTextWidth();
}

void CnTextField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        m_background.drawInRect(&painter, rect());
    }
    if (showsEllipsis())
        paintEllipsis();
    else
        QLineEdit::paintEvent(event);
}

// The line edit itself would cut the text off at its edge, or run it under a view laid over its end.
void CnTextField::paintEllipsis()
{
    QPainter painter(this);
    QRectF area = textRectForBounds(rect());
    area.setWidth(shownTextWidth());
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, qFloor(area.width()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace lantu
