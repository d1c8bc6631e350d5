#include "ride/SearchLocationTableViewCell.h"

#include "platform/views/Font.h"
#include "platform/views/Label.h"

namespace lantu {

SearchLocationTableViewCell::SearchLocationTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent)
{
    initViews();
}

void SearchLocationTableViewCell::initViews()
{
    m_lbHead = new Label(this);
    m_lbHead->setGeometry(22, 0, 290, 20);
    m_lbHead->setFont(Font::boldSystemFontOfSize(17));
    m_lbHead->setTextColor(QColor::fromRgbF(0.53125, 0.53125, 0.53125));
    m_lbDetail = new Label(this);
    m_lbDetail->setGeometry(22, 20, 290, 20);
    m_lbDetail->setFont(Font::systemFontOfSize(13));
    m_lbDetail->setTextColor(QColor::fromRgbF(0.69921875, 0.69921875, 0.69921875));
}

} // namespace lantu
