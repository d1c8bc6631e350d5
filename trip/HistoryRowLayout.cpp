/*
 * Computes one history row's display from the stored order and a given now. The status picks the
 * layout, and the texts, mark image and badge are derived from the row's values. For every status
 * except Expired, the date frame is right-aligned to the measured date width and the mark frame is
 * set against it.
 */
#include "trip/HistoryRowLayout.h"

#include "app/store/HistroyList.h"
#include "foundation/CnHelper.h"
#include "platform/Localization.h"
#include "trip/TextMeasurer.h"

#include <QDateTime>

namespace lantu {

bool HistoryRowLayout::hasDriver(const HistroyList& row)
{
    return !row.driverid().isEmpty();
}

HistoryRowLayout::Status HistoryRowLayout::statusOf(const HistroyList& row, double nowSeconds)
{
    const bool driver = hasDriver(row);
    // Only dated orders can be ahead. For example, stime 5000 with now 5000 is still booked, while
    // now 5001 gives WithDriver or Expired.
    if (row.isdated() && row.stime() >= nowSeconds)
        return driver ? Status::BookedWithDriver : Status::BookedWaiting;
    return driver ? Status::WithDriver : Status::Expired;
}

QString HistoryRowLayout::markImageOf(const QVariant& comment)
{
    bool isNumber = false;
    // A comment that does not convert to an integer shows no mark.
    const qint64 code = comment.toLongLong(&isNumber);
    if (!isNumber)
        return {};
    switch (code) {
    case 1:
    case 2:
    case 10:
    case 15:
        return QStringLiteral("history_icon_yes.png");
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 16:
        return QStringLiteral("history_icon_no.png");
    // Any code not listed, 0 included, shows no mark.
    default:
        return {};
    }
}

HistoryRowLayout HistoryRowLayout::of(const HistroyList& row, double nowSeconds, const TextMeasurer& measurer)
{
    HistoryRowLayout layout;
    layout.status = statusOf(row, nowSeconds);
    if (hasDriver(row))
        layout.driverText = QStringLiteral("%1 %2").arg(row.drivername(), row.taxino());
    layout.description
        = QStringLiteral("%1 %2 %3 %4").arg(Localization::text("从"), row.from(), Localization::text("到"), row.to());
    layout.dateText
        = CnHelper::dateOrderTimeFormat(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(row.stime() * 1000.0)));
    layout.markImage = markImageOf(row.comment());
    // A zero unread count leaves the badge text empty, which hides the badge.
    if (row.unread() != 0)
        layout.badgeText = QString::number(row.unread());
    if (layout.status != Status::Expired) {
        const qreal width = measurer.sizeOfText(layout.dateText, kDateFontSize, QSizeF(kRowWidth, kRowHeight)).width();
        // The right edge sits 5 points from the row's end. For example, a 50-point date gives x
        // 265 and width 50.
        layout.dateFrame = QRectF(kRowWidth - width - 5, kDateFrame.y(), width, kDateFrame.height());
        if (layout.showsDriver())
            layout.markFrame.moveRight(layout.dateFrame.left());
    }
    return layout;
}

} // namespace lantu
