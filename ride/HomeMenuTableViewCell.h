#pragma once

#include "platform/views/TableViewCell.h"

#include <QVariantMap>

namespace lantu {

class ImageView;
class Label;

// A row of either side menu: icon, title, an optional marker after the title, and at the right the
// new-item badge, an unread count in a stretched bubble, or an arrow. Filled from a row record
// (MenuRowRecord) by refreshData. Made and owned by its menu's table; main thread.
class HomeMenuTableViewCell final : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("HomeMenuTableViewCell");

    HomeMenuTableViewCell(const QString& reuseIdentifier, const QRectF& frame, QWidget* parent = nullptr);

    void refreshData(const QVariantMap& row);
    void setSelectedAnimated(bool selected, bool animated) override;

    QRectF cellFrame() const { return m_cellFrame; }
    ImageView* img_head() const { return m_imgHead; }
    Label* lb_text() const { return m_lbText; }
    ImageView* imgv_check() const { return m_imgvCheck; }
    ImageView* imgv_tip() const { return m_imgvTip; }
    ImageView* imgv_line() const { return m_imgvLine; }
    Label* lbUnRead() const { return m_lbUnRead; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initViews();
    void showUnread(qint64 unread, qreal h);

    QRectF m_cellFrame;
    ImageView* m_imgHead = nullptr;
    Label* m_lbText = nullptr;
    ImageView* m_imgvCheck = nullptr;
    ImageView* m_imgvTip = nullptr;
    ImageView* m_imgvLine = nullptr;
    Label* m_lbUnRead = nullptr;
};

} // namespace lantu
