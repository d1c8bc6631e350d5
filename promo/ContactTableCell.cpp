/*
 * Paints the rows of the contact list and turns taps into choices. paint reads the row's contact
 * from the model and its state from the invitation, both held as const references. A tap goes from
 * setSelection to selectContactAction and then to the delegate, which changes the invitation; the
 * drawer never changes it itself, so the view must be repainted afterwards to show the change.
 */
#include "promo/ContactTableCell.h"

#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "promo/ContactInvitation.h"
#include "promo/ContactList.h"
#include "promo/ContactTableModel.h"

#include <QPainter>

namespace lantu {

namespace {

const QColor kBackground = QColor::fromRgbF(0.96875, 0.96875, 0.96875);
const QColor kSeparator(0xe0, 0xe0, 0xe0);

void drawLine(QPainter* painter, const QRect& frame, const QFont& font, const QColor& color, const QString& text)
{
    painter->setFont(font);
    painter->setPen(color);
    // Text wider than its frame is cut with an ellipsis at the right.
    painter->drawText(frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
        QFontMetrics(font).elidedText(text, Qt::ElideRight, frame.width()));
}

} // namespace

ContactTableCell::ContactTableCell(const ContactTableModel& model, const ContactInvitation& invitation, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_invitation(invitation)
    , m_iconNormal(Image::named(QStringLiteral("icon_normal")))
    , m_iconSelect(Image::named(QStringLiteral("icon_select")))
{
}

void ContactTableCell::selectContactAction(int row)
{
    // contactAt gives null for a row out of range, so a tap on a stale row does nothing.
    const TKAddressBook* person = m_model.contactAt(row);
    ContactTableCellDelegate* delegate = m_delegate.get();
    if (!person || !delegate)
        return;
    // The current choice decides the direction, so each call toggles it.
    if (m_invitation.isSelected(person->recordID))
        delegate->deselectContactWithPerson(*person);
    else
        delegate->selectContactWithPerson(*person);
}

void ContactTableCell::setSelection(int row)
{
    const TKAddressBook* person = m_model.contactAt(row);
    // Contacts invited before ignore taps; their rows show text in place of a check mark.
    if (person && !m_invitation.isInvited(person->recordID))
        selectContactAction(row);
}

void ContactTableCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TKAddressBook* person = m_model.contactAt(index.row());
    if (!person)
        return;
    // Font and pen changes are undone by restore, so they don't reach the painting of other rows.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect row = option.rect;
    painter->fillRect(row, kBackground);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), kSeparator);
    // Frames are relative to the row: a row whose top is at y 110 draws its name at (25, 117).
    const QPoint origin = row.topLeft();
    drawLine(painter, kNameFrame.translated(origin), Font::boldSystemFontOfSize(18), Qt::black,
        ContactList::displayName(*person));
    drawLine(painter, kPhoneFrame.translated(origin), Font::systemFontOfSize(14), Qt::black, person->mobile);
    // An earlier invitation wins over a current choice.
    if (m_invitation.isInvited(person->recordID)) {
        drawLine(painter, kInvitedFrame.translated(origin), Font::systemFontOfSize(14), Qt::gray,
            Localization::text("已邀请"));
    } else {
        const bool selected = m_invitation.isSelected(person->recordID);
        (selected ? m_iconSelect : m_iconNormal).drawInRect(painter, kSelectionFrame.translated(origin));
    }
    painter->restore();
}

QSize ContactTableCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Width follows the view; height is fixed, which suits the view's uniform item sizes.
    return QSize(option.rect.width(), kRowHeight);
}

} // namespace lantu
