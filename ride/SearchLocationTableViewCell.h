#pragma once

#include "platform/views/TableViewCell.h"

namespace lantu {

class Label;

// A result row of the address search panel: a place's name over its address. Made and owned by its table.
class SearchLocationTableViewCell final : public TableViewCell
{
    Q_OBJECT
public:
    explicit SearchLocationTableViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    Label* lbHead() const { return m_lbHead; }
    Label* lbDetail() const { return m_lbDetail; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initViews();

    Label* m_lbHead = nullptr;
    Label* m_lbDetail = nullptr;
};

} // namespace lantu
