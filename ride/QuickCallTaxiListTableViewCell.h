#pragma once

#include "platform/views/TableViewCell.h"

namespace lantu {

class ImageView;
class Label;

// One row of the quick-call place list: the type's picture on the left, the place's name or the prompt,
// and an arrow on the right, over a light grey separator. It only holds its views; the list fills them.
// Owned by its table; main thread.
class QuickCallTaxiListTableViewCell final : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("QuickCallTaxiListTableViewCell");

    QuickCallTaxiListTableViewCell(const QSize& size, QWidget* parent = nullptr);

    ImageView* img_head() const { return m_imgHead; }
    Label* lb_text() const { return m_lbText; }
    ImageView* imgv_check() const { return m_imgvCheck; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageView* m_imgHead = nullptr;
    Label* m_lbText = nullptr;
    ImageView* m_imgvCheck = nullptr;
};

} // namespace lantu
