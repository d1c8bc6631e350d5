#include "trip/ChatTableHeadView.h"

namespace lantu {

ChatTableHeadView::ChatTableHeadView(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace lantu
