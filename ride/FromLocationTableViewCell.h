#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/TableViewCell.h"
#include "ride/PinFromLocationCellDelegate.h"

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

namespace lantu {

class Button;
class ImageView;
class Label;

// A row of an address history list (the home screen's pick-up history, the publishing screen's lists): the
// entry's text and, at the right edge, a pin that pins or unpins the entry. A tap on the pin area (the
// row's right 60 points) flips the pin picture at once and reports the asked-for state with the entry's
// index in the owner's list; the owner moves the entry and fills the row again. Made and owned by its
// table; the delegate is held without ownership. Main thread only.
class FromLocationTableViewCell final : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kPinSelectImage = QStringLiteral("ico_pin_select.png");
    static inline const QString kPinNormalImage = QStringLiteral("ico_pin_normal.png");
    static constexpr int kPinAreaWidth = 60;

    explicit FromLocationTableViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    ImageView* imgv_head() const { return m_imgvHead; }
    Label* lb_text() const { return m_lbText; }
    ImageView* imgv_check() const { return m_imgvCheck; }
    Button* pinButton() const { return m_pinButton; }
    PinFromLocationCellDelegate* dele_pin() const { return m_delePin.get(); }
    void setDele_pin(PinFromLocationCellDelegate* delegate) { m_delePin = delegate; }
    bool is_pin() const { return m_isPin; }
    void setIs_pin(bool pinned) { m_isPin = pinned; }
    // The whole list the table shows, and this row's entry in it.
    void setTableSource(const QVariantList& list) { m_tableSource = list; }
    void setCellSource(const QVariantMap& entry) { m_cellSource = entry; }

    void btnPinClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initViews();

    ImageView* m_imgvHead = nullptr;
    Label* m_lbText = nullptr;
    ImageView* m_imgvCheck = nullptr;
    Button* m_pinButton = nullptr;
    DelegatePointer<PinFromLocationCellDelegate> m_delePin;
    bool m_isPin = false;
    QVariantList m_tableSource;
    QVariantMap m_cellSource;
};

} // namespace lantu
