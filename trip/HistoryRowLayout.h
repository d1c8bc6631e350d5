#pragma once

#include <QRectF>
#include <QString>
#include <QVariant>

namespace lantu {

class HistroyList;
class TextMeasurer;

// How one order of the history list looks: its status (which of the four row layouts), the texts, the
// rating mark, the unread badge and the frames of the date and the mark, all from the row's values and a
// given now, so the list paints without asking the store anything. A value; main thread only.
struct HistoryRowLayout
{
    enum class Status {
        BookedWithDriver = 1, // booked, time still ahead, has a driver
        BookedWaiting = 2, // booked, time still ahead, no driver: "预约中..." and the cancel button
        Expired = 3, // no driver otherwise: "预约过期..."
        WithDriver = 4, // has a driver otherwise
    };

    static constexpr qreal kRowWidth = 320;
    static constexpr qreal kRowHeight = 63;
    static constexpr qreal kDateFontSize = 12;
    static inline const QRectF kDateFrame { 255, 11, 60, 17 };
    static inline const QRectF kMarkFrame { 245, 10, 19, 19 };
    static inline const QRectF kCancelFrame { 255, 30, 48, 30 };

    Status status = Status::Expired;
    QString driverText;
    QString description;
    QString dateText;
    // The mark's image name, empty when the row shows none.
    QString markImage;
    // The unread count, empty when the badge is hidden.
    QString badgeText;
    QRectF dateFrame = kDateFrame;
    QRectF markFrame = kMarkFrame;

    bool showsDriver() const { return status == Status::BookedWithDriver || status == Status::WithDriver; }
    bool showsCancel() const { return status == Status::BookedWaiting; }

    // An order has a driver when its driver id is a non-empty text.
    static bool hasDriver(const HistroyList& row);
    // A time equal to now is still ahead; an immediate order is never ahead.
    static Status statusOf(const HistroyList& row, double nowSeconds);
    static QString markImageOf(const QVariant& comment);
    static HistoryRowLayout of(const HistroyList& row, double nowSeconds, const TextMeasurer& measurer);
};

} // namespace lantu
