#pragma once

#include "trip/AppraiseRules.h"

#include <QStyledItemDelegate>

namespace lantu {

// The rating screen's reason rows as the list's one item delegate: the icon, the text and, on the chosen
// reason, the selection background by the row's position, the check mark, the pressed icon and white
// text. Owned by the rating screen; main thread only.
class AppraiseItemTableViewCell final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AppraiseItemTableViewCell(QObject* parent = nullptr);

    void setReasons(const QList<AppraiseRules::Reason>& reasons) { m_reasons = reasons; }
    void setSelectedCode(int code) { m_selectedCode = code; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<AppraiseRules::Reason> m_reasons;
    int m_selectedCode = 0;
};

} // namespace lantu
