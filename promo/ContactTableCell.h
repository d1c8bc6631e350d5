#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/Image.h"
#include "promo/ContactTableCellDelegate.h"

#include <QRect>
#include <QStyledItemDelegate>

namespace lantu {

class ContactInvitation;
class ContactTableModel;

// The contact list's row, 55 points high, drawn for whichever row the list shows (so a list of any length
// costs only its visible rows): the name (or "没有名字"), the mobile number, and either the check mark of
// the row's choice or, for a contact invited before, "已邀请". Toggling the check mark tells the row's
// delegate (the screen, held without ownership). The model and the invitation are held without ownership
// and outlive the row drawer. Owned by the invitation screen; main thread.
class ContactTableCell final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 55;
    static inline const QRect kNameFrame { 25, 7, 200, 20 };
    static inline const QRect kPhoneFrame { 25, 27, 200, 20 };
    static inline const QRect kSelectionFrame { 270, 16, 22, 22 };
    static inline const QRect kInvitedFrame { 260, 16, 60, 22 };

    ContactTableCell(const ContactTableModel& model, const ContactInvitation& invitation, QObject* parent = nullptr);

    void setDelegate(ContactTableCellDelegate* delegate) { m_delegate = delegate; }

    // Toggles the row's check mark and tells the delegate.
    void selectContactAction(int row);
    // A tap on the row: toggles the check mark unless the contact was invited before.
    void setSelection(int row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ContactTableModel& m_model;
    const ContactInvitation& m_invitation;
    DelegatePointer<ContactTableCellDelegate> m_delegate;
    Image m_iconNormal;
    Image m_iconSelect;
};

} // namespace lantu
