#pragma once

namespace lantu {

class TableView;
class TableViewCell;

// What a TableView asks for its rows. Tables have one section, so a row number stands for its index
// path. Both operations are required.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;

    virtual int tableViewNumberOfRowsInSection(TableView* tableView, int section) = 0;
    // The cell of a row, made or taken back with dequeueReusableCellWithIdentifier(); the table takes it.
    virtual TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) = 0;

protected:
    TableViewDataSource() = default;
};

} // namespace lantu
