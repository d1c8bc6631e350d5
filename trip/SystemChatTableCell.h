#pragma once

#include "trip/SystemCellGeometry.h"
#include "trip/SystemMessageContent.h"

#include <QPointF>
#include <QString>

#include <optional>

class QPainter;

namespace lantu {

class TextMeasurer;

// The row of a system message as the list draws it: the date line, a dark rounded panel with the notice
// and its buttons side by side, on the cell's red background. Configured for a row, it paints itself and
// tells which button a point hits; content that is not a JSON object draws nothing but the date line (a
// panel there would overlap the next row, which leaves it no room). The notice is drawn as plain text, at
// most ten lines. The list's item delegate owns one and configures it for every row it paints or is tapped
// on. Main thread only.
class SystemChatTableCell final
{
public:
    explicit SystemChatTableCell(const TextMeasurer& measurer);

    void setCellPosition(int row) { m_cellPosition = row; }
    int cellPosition() const { return m_cellPosition; }
    void initPannelWithData(
        const std::optional<SystemMessageContent>& content, double thisDate, std::optional<double> preDate);

    // Draws a row of that size with its top-left corner at the painter's origin.
    void paint(QPainter* painter, const QSizeF& rowSize) const;
    // The action whose button is at the point, or -1.
    int actionAt(const QPointF& point) const;

    bool showsDateTip() const { return m_tipHeight > 1; }
    QString dateTipText() const { return m_dateTip; }
    const std::optional<SystemCellGeometry::Layout>& layout() const { return m_layout; }

private:
    const TextMeasurer& m_measurer;
    int m_cellPosition = -1;
    qreal m_tipHeight = 0;
    QString m_dateTip;
    std::optional<SystemMessageContent> m_content;
    std::optional<SystemCellGeometry::Layout> m_layout;
};

} // namespace lantu
