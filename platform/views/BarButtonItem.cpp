/*
 * Owns a bar item's custom view, hidden until a bar shows it and deleted with the item.
 */
#include "platform/views/BarButtonItem.h"

namespace lantu {

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent)
    : QObject(parent)
    , m_customView(customView)
{
    if (m_customView)
        m_customView->hide();
}

BarButtonItem::~BarButtonItem()
{
    delete m_customView.data();
}

} // namespace lantu
