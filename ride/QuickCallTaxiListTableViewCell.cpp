/*
 * Lays out one quick-call list row at a fixed size and paints its background and its bottom
 * separator.
 */
#include "ride/QuickCallTaxiListTableViewCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QPainter>

namespace lantu {

namespace {

constexpr int kHeadSize = 24;
constexpr int kTextX = 46;
constexpr int kArrowWidth = 8;
constexpr int kArrowHeight = 13;
constexpr int kArrowRight = 14;

const QColor kSeparator = QColor::fromRgbF(0.8f, 0.8f, 0.8f);

} // namespace

QuickCallTaxiListTableViewCell::QuickCallTaxiListTableViewCell(const QSize& size, QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent)
{
    resize(size);
    setSelectionStyle(SelectionStyle::Gray);
    // With a 44-pixel row, the head sits at y 10 and the arrow at y 15, x width minus 22. The
    // label spans width minus 76, leaving 8 pixels before the arrow.
    const int h = size.height();
    m_imgHead = new ImageView(this);
    m_imgHead->setGeometry(12, (h - kHeadSize) / 2, kHeadSize, kHeadSize);
    m_lbText = new Label(this);
    m_lbText->setGeometry(kTextX, 0, size.width() - kTextX - kArrowRight - kArrowWidth - 8, h);
    m_imgvCheck = new ImageView(this);
    m_imgvCheck->setGeometry(
        size.width() - kArrowRight - kArrowWidth, (h - kArrowHeight) / 2, kArrowWidth, kArrowHeight);
}

// The fill of the base cell with the list's own separator colour, from edge to edge.
void QuickCallTaxiListTableViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), isSelected() ? QColor(217, 217, 217) : QColor(Qt::white));
    // Drawn after the fill so the one-pixel line along the bottom edge shows on both the white and
    // the selected grey.
    painter.fillRect(QRect(0, height() - 1, width(), 1), kSeparator);
}

} // namespace lantu
