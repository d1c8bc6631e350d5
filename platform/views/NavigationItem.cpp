/*
 * Keeps a screen's title, title view, left and right bar items and back-button flag, and emits
 * changed() after each setter so whoever listens can redraw. The screen is the QObject parent and
 * is read back from it. Bar items are reparented to this item, and a replaced one is deleted only
 * after changed() has gone out.
 */
#include "platform/views/NavigationItem.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/ViewController.h"

namespace lantu {

NavigationItem::NavigationItem(ViewController* screen)
    : QObject(screen)
{
}

ViewController* NavigationItem::screen() const
{
    // The constructor makes the screen the parent, so this cast holds unless the parent is changed
    // elsewhere.
    return static_cast<ViewController*>(parent());
}

void NavigationItem::setTitle(const QString& title)
{
    m_title = title;
    Q_EMIT changed();
}

void NavigationItem::setTitleView(QWidget* view)
{
    // A title view that already has a parent keeps it; an orphan becomes a hidden child of the
    // screen, so it is not left floating as a top-level window.
    if (view && !view->parent()) {
        view->setParent(screen());
        view->hide();
    }
    m_titleView = view;
    Q_EMIT changed();
}

BarButtonItem* NavigationItem::leftBarButtonItem() const
{
    return m_left;
}

BarButtonItem* NavigationItem::rightBarButtonItem() const
{
    return m_right;
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item)
{
    replace(m_left, item);
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item)
{
    replace(m_right, item);
}

void NavigationItem::replace(QPointer<BarButtonItem>& slot, BarButtonItem* item)
{
    // Setting the same item again is a no-op, so it is neither re-announced nor deleted.
    if (slot == item)
        return;
    // The bar lets go of the old item's view before the item deletes it.
    BarButtonItem* old = slot;
    slot = item;
    if (item)
        item->setParent(this);
    Q_EMIT changed();
    delete old;
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    Q_EMIT changed();
}

} // namespace lantu
