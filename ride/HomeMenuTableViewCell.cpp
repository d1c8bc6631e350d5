#include "ride/HomeMenuTableViewCell.h"

#include "foundation/ui/CnHelperViews.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ride/MenuRowRecord.h"

#include <QPainter>

namespace lantu {

namespace {

QRect rounded(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h).toAlignedRect();
}

} // namespace

HomeMenuTableViewCell::HomeMenuTableViewCell(const QString& reuseIdentifier, const QRectF& frame, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent)
    , m_cellFrame(frame)
{
    resize(frame.size().toSize());
    setSelectionStyle(SelectionStyle::None); // painted here: a dark veil instead of the blue fill
    initViews();
}

void HomeMenuTableViewCell::initViews()
{
    const qreal w = m_cellFrame.width();
    const qreal h = m_cellFrame.height();
    m_imgvLine = new ImageView(Image::named(QStringLiteral("me_line.png")), this);
    m_imgvLine->setGeometry(rounded(0, 0, w, 2));
    m_imgHead = new ImageView(this);
    m_imgHead->setGeometry(rounded(13, h - 37, 21, 21));
    m_lbText = new Label(this);
    m_lbText->setGeometry(rounded(51, h - 39.5, 120, 23));
    m_lbText->setFont(Font::systemFontOfSize(15));
    m_imgvTip = new ImageView(this);
    m_imgvTip->setGeometry(rounded(122, h - 37, 21, 21));
    m_imgvTip->hide();
    m_imgvCheck = new ImageView(this);
    m_imgvCheck->setGeometry(rounded(172, h - 37, 20, 21));
    m_lbUnRead = new Label(this);
    m_lbUnRead->setGeometry(rounded(163, h - 37, 20, 21));
    m_lbUnRead->setTextColor(Qt::white);
    m_lbUnRead->setFont(Font::systemFontOfSize(12));
}

void HomeMenuTableViewCell::refreshData(const QVariantMap& row)
{
    const qreal h = m_cellFrame.height();
    m_lbText->setText(row.value(MenuRowRecord::kText).toString());
    m_lbText->setTextColor(QColor::fromRgbF(0.81640625, 0.81640625, 0.81640625));
    m_lbText->setShadowColor(QColor::fromRgbF(0.015625, 0.015625, 0.015625, 0.8));
    m_lbText->setShadowOffset(QPointF(0, 1));
    m_imgHead->setImage(Image::named(row.value(MenuRowRecord::kImgNormal).toString()));
    const QString tip = row.value(MenuRowRecord::kImgTip).toString();
    m_imgvTip->setImage(tip.isEmpty() ? Image() : Image::named(tip));
    m_imgvTip->setVisible(!tip.isEmpty());

    const qint64 unread = row.value(MenuRowRecord::kUnread).toLongLong();
    if (row.value(MenuRowRecord::kIsUpdate).toBool()) {
        m_imgvCheck->setImage(Image::named(QStringLiteral("me_ico_new.png")));
        m_imgvCheck->setGeometry(rounded(155, h - 36, 32, 17));
        m_lbUnRead->setText(QString());
        m_lbUnRead->hide();
    } else if (unread > 0) {
        showUnread(unread, h);
    } else {
        m_imgvCheck->setImage(Image::named(QStringLiteral("me_arrow.png")));
        m_imgvCheck->setGeometry(rounded(172, h - 34, 9, 13));
        m_lbUnRead->setText(QString());
        m_lbUnRead->hide();
    }
}

// The bubble grows with the count's text, centred over the place of the new-item badge.
void HomeMenuTableViewCell::showUnread(qint64 unread, qreal h)
{
    const QString count = QString::number(unread);
    const QSizeF size = CnHelperViews::getAutoSizeFont(count, Font::systemFontOfSize(12));
    const qreal w = size.width();
    const qreal t = size.height();
    const qreal bubbleWidth = w + 10;
    m_imgvCheck->setImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("me_ico_noice.png"), QMarginsF(7, 7, 7, 7)));
    m_imgvCheck->setGeometry(rounded(155 + (32 - bubbleWidth) / 2, h - 34, bubbleWidth, t + 2));
    m_lbUnRead->setText(count);
    m_lbUnRead->setTextAlignment(Qt::AlignCenter);
    m_lbUnRead->setGeometry(rounded(160 + (32 - bubbleWidth) / 2, h - 34, w, t));
    m_lbUnRead->show();
    m_lbUnRead->raise();
}

// The menu's background shows through: no fill of the plain cell, no line of its own.
void HomeMenuTableViewCell::paintEvent(QPaintEvent*)
{
    if (!isSelected())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.2));
}

void HomeMenuTableViewCell::setSelectedAnimated(bool selected, bool animated)
{
    TableViewCell::setSelectedAnimated(selected, animated);
    m_imgvLine->setVisible(!selected);
}

} // namespace lantu
