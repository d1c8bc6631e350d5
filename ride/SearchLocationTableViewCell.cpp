#include "ride/SearchLocationTableViewCell.h"

#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/TableViewDelegate.h"

namespace lantu {

namespace {

constexpr int kTextX = 22;
constexpr int kHeadY = 0;
constexpr int kDetailY = 20;
constexpr QSize kLineSize(290, 20);

} // namespace

SearchLocationTableViewCell::SearchLocationTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent)
{
    initViews();
}

void SearchLocationTableViewCell::initViews()
{
    m_lbHead = new Label(this);
    m_lbHead->setGeometry(QRect(QPoint(kTextX, kHeadY), kLineSize));
    m_lbHead->setFont(Font::boldSystemFontOfSize(17));
    m_lbHead->setTextColor(QColor::fromRgbF(0.53125, 0.53125, 0.53125));
    m_lbDetail = new Label(this);
    m_lbDetail->setGeometry(QRect(QPoint(kTextX, kDetailY), kLineSize));
    m_lbDetail->setFont(Font::systemFontOfSize(13));
    m_lbDetail->setTextColor(QColor::fromRgbF(0.69921875, 0.69921875, 0.69921875));
}

// The two lines are placed for a row of the standard height and have a flexible top margin: a taller row
// moves them down by what it adds, so they keep their distance from the row's foot.
void SearchLocationTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int added = height() - qRound(TableViewDelegate::kDefaultRowHeight);
    m_lbHead->move(kTextX, kHeadY + added);
    m_lbDetail->move(kTextX, kDetailY + added);
}

} // namespace lantu
