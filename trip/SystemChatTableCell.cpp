/*
 * Draws one system message row and finds the button under a point. initPannelWithData() must run
 * first for each row: it stores the date text, the content and the layout that paint() and
 * actionAt() read. Label and button frames are in panel coordinates, so painting and hit testing
 * both shift by the panel's top-left corner.
 */
#include "trip/SystemChatTableCell.h"

#include "foundation/CnHelper.h"
#include "platform/views/Font.h"
#include "trip/ChatCellGeometry.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace lantu {

namespace {

void drawPlainText(QPainter* painter, const QRectF& frame, const QString& text, const QColor& color,
    Qt::Alignment alignment, QTextOption::WrapMode wrap)
{
    // Font and pen are set outside save()/restore() and stay on the painter, while the clip is
    // undone after each text.
    QTextOption option(alignment);
    option.setWrapMode(wrap);
    painter->setFont(Font::systemFontOfSize(SystemCellGeometry::kFontSize));
    painter->setPen(color);
    painter->save();
    painter->setClipRect(frame, Qt::IntersectClip);
    painter->drawText(frame, text, option);
    painter->restore();
}

} // namespace

SystemChatTableCell::SystemChatTableCell(const TextMeasurer& measurer)
    : m_measurer(measurer)
{
}

void SystemChatTableCell::initPannelWithData(
    const std::optional<SystemMessageContent>& content, double thisDate, std::optional<double> preDate)
{
    m_tipHeight = ChatCellGeometry::heightForDateTip(thisDate, preDate);
    // A date line is shown only when its height exceeds 1; thisDate is in seconds and becomes
    // milliseconds for QDateTime.
    m_dateTip = m_tipHeight > 1 ? CnHelper::chineseDateFormat(QDateTime::fromMSecsSinceEpoch(qint64(thisDate * 1000)))
                                : QString();
    m_content = content;
    // The layout is computed once per configuration, not on every paint.
    m_layout = SystemCellGeometry::layout(m_measurer, content, m_tipHeight);
}

void SystemChatTableCell::paint(QPainter* painter, const QSizeF& rowSize) const
{
    painter->fillRect(QRectF(QPointF(0, 0), rowSize), Qt::red);
    if (showsDateTip())
        drawPlainText(painter, ChatCellGeometry::kDateTipFrame, m_dateTip, QColor(192, 192, 192), Qt::AlignCenter,
            QTextOption::NoWrap);
    // Both the content and the layout are needed: buttons are matched to actions by index.
    if (!m_layout || !m_content)
        return;
    const QRectF panel = m_layout->panel;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(panel, 5, 5);
    // Alpha 0.7 of 255 is 178 after truncation.
    painter->fillPath(rounded, QColor(46, 46, 45, int(0.7 * 255)));
    // The clip to the rounded panel hides anything drawn past its edges, such as a fourth button.
    // The translation puts the panel's frames in place; restore() undoes both.
    painter->setClipPath(rounded, Qt::IntersectClip);
    painter->translate(panel.topLeft());
    // The label shows ten lines at most, however high its frame.
    QRectF label = m_layout->label;
    const qreal lines = QFontMetricsF(Font::systemFontOfSize(SystemCellGeometry::kFontSize)).lineSpacing();
    // Example: a line spacing of 17 caps the label at 170, however high the measured frame is.
    label.setHeight(qMin(label.height(), lines * SystemCellGeometry::kMaxLines));
    drawPlainText(painter, label, m_content->msg, QColor::fromRgbF(0.859375, 0.859375, 0.859375),
        Qt::AlignLeft | Qt::AlignTop, QTextOption::WrapAnywhere);
    for (qsizetype i = 0; i < m_layout->buttons.size(); ++i) {
        const QRectF button = m_layout->buttons.at(i);
        QPainterPath shape;
        shape.addRoundedRect(button, 10, 10);
        painter->fillPath(shape, Qt::gray);
        // The button at index i carries the title of action i; the layout built one frame per
        // action of the same content.
        drawPlainText(painter, button, m_content->actions.at(i).title, Qt::white, Qt::AlignCenter, QTextOption::NoWrap);
    }
    painter->restore();
}

int SystemChatTableCell::actionAt(const QPointF& point) const
{
    if (!m_layout || !m_layout->panel.contains(point))
        return -1;
    // Moves the tap into the panel coordinates that the button frames use.
    const QPointF inPanel = point - m_layout->panel.topLeft();
    for (qsizetype i = 0; i < m_layout->buttons.size(); ++i) {
        // A button beyond the panel's width is cut off, so it cannot be tapped either.
        const QRectF visible = m_layout->buttons.at(i) & QRectF(QPointF(0, 0), m_layout->panel.size());
        if (visible.contains(inPanel))
            return int(i);
    }
    return -1;
}

} // namespace lantu
