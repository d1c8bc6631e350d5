/*
 * Paints one table row and keeps its optional text label in place. The label is made on first use,
 * inset 15 points on both sides and resized whenever the cell is. Selecting a cell only records
 * the flag and asks for a repaint; paintEvent then picks the fill from the flag and the selection
 * style.
 */
#include "platform/views/TableViewCell.h"

#include "platform/views/Label.h"

#include <QPainter>

namespace lantu {

namespace {

constexpr int kTextInset = 15;

} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
{
}

Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label(this);
        // qMax keeps the width at 0 when the cell is narrower than the two insets together. For
        // example, a cell 20 points wide gives 20 - 30 = -10, which is clamped to 0.
        m_textLabel->setGeometry(kTextInset, 0, qMax(0, width() - 2 * kTextInset), height());
        // Lowering the label puts it beneath its siblings, so views a subclass adds to the cell
        // stay on top of the text.
        m_textLabel->lower();
        m_textLabel->show();
    }
    return m_textLabel;
}

// The animated flag is not used here; the new look shows on the next paint.
void TableViewCell::setSelectedAnimated(bool selected, bool)
{
    m_selected = selected;
    update();
}

void TableViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = Qt::white;
    if (m_selected && m_selectionStyle == SelectionStyle::Gray)
        fill = QColor(217, 217, 217);
    else if (m_selected && m_selectionStyle == SelectionStyle::Blue)
        fill = QColor(10, 110, 230);
    painter.fillRect(rect(), fill);
    // The separator is a 1-point line on the bottom pixel row, starting at the text inset. It is
    // painted after the fill, so it stays visible while the cell is selected.
    painter.fillRect(QRect(kTextInset, height() - 1, width() - kTextInset, 1), QColor(224, 224, 224));
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_textLabel)
        m_textLabel->setGeometry(kTextInset, 0, qMax(0, width() - 2 * kTextInset), height());
}

} // namespace lantu
