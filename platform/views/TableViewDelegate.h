#pragma once

#include <QtGlobal>

namespace lantu {

class TableView;

// What a TableView tells its owner and asks of it beyond the rows; every operation is optional.
class TableViewDelegate
{
public:
    static constexpr qreal kDefaultRowHeight = 44;

    virtual ~TableViewDelegate() = default;

    virtual qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(row)
        return kDefaultRowHeight;
    }
    // A tap selected the row.
    virtual void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(row)
    }

protected:
    TableViewDelegate() = default;
};

} // namespace lantu
