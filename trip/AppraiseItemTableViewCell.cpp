/*
 * Paints each reason row of the rating list from the reason list and chosen code it is given, not
 * from the model's data: the model row number picks the reason, and the code decides whether that
 * row is drawn as chosen. The rating screen must call setReasons and setSelectedCode and then
 * repaint the viewport for a new choice to show, since the delegate holds no link back to the
 * screen.
 */
#include "trip/AppraiseItemTableViewCell.h"

#include "platform/views/Image.h"

#include <QPainter>

namespace lantu {

AppraiseItemTableViewCell::AppraiseItemTableViewCell(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void AppraiseItemTableViewCell::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows beyond the given reasons draw nothing, so a model longer than the reason list leaves
    // blank rows instead of reading past the end.
    if (index.row() < 0 || index.row() >= m_reasons.size())
        return;
    const AppraiseRules::Reason& reason = m_reasons.at(index.row());
    const bool selected = reason.code == m_selectedCode;
    painter->save();
    // Everything below is drawn in row-local coordinates; save and restore keep the translation,
    // pen and font from reaching the next row.
    painter->translate(option.rect.topLeft());
    const QRectF row(0, 0, option.rect.width(), option.rect.height());
    if (selected) {
        // Row 0 takes the top background and the last row the footer; with a single row, row 0 is
        // checked first and gets Top.
        switch (AppraiseRules::selectionImage(index.row(), int(m_reasons.size()))) {
        case AppraiseRules::SelectionImage::Top:
            Image::named(QStringLiteral("bg_press_top-.png"))
                .resizableImageWithCapInsets(QMarginsF(8, 20, 8, 8))
                .drawInRect(painter, row);
            break;
        case AppraiseRules::SelectionImage::Footer:
            Image::named(QStringLiteral("bg_press_footer.png"))
                .resizableImageWithCapInsets(QMarginsF(4, 2, 4, 10))
                .drawInRect(painter, row);
            break;
        case AppraiseRules::SelectionImage::Middle:
            Image::named(QStringLiteral("bg_press_mid.png"))
                .resizableImageWithCapInsets(QMarginsF(5, 10, 5, 10))
                .drawInRect(painter, row);
            break;
        }
        Image::named(QStringLiteral("checkmark.png")).drawInRect(painter, QRectF(row.width() - 34, 9, 20, 20));
    } else if (index.row() > 0) {
        painter->setPen(QColor::fromRgbF(0.8, 0.8, 0.8));
        painter->drawLine(QPointF(0, 0.5), QPointF(row.width(), 0.5));
    }
    Image::named(selected ? reason.pressedIcon : reason.normalIcon).drawInRect(painter, QRectF(12, 9, 20, 20));
    QFont font;
    font.setPixelSize(15);
    painter->setFont(font);
    const QRectF textRect(44, 0, row.width() - 84, row.height());
    // The chosen text is first drawn one pixel lower in a colour and then in white on top of it,
    // giving a shadow under the white text.
    if (selected) {
        painter->setPen(QColor::fromRgbF(0.29296875, 0.51171875, 0.12109375));
        painter->drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, reason.text);
    }
    painter->setPen(selected ? Qt::white : Qt::black);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, reason.text);
    painter->restore();
}

QSize AppraiseItemTableViewCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every row has the same fixed size, and AppraiseRules::layout builds the list height on it: 4
    // rows × 38 = 152 on board, 6 × 38 = 228 otherwise.
    Q_UNUSED(option)
    Q_UNUSED(index)
    return QSize(294, int(AppraiseRules::kRowHeight));
}

} // namespace lantu
