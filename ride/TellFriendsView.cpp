/*
 * Places the share panel over the given bounds, lets mouse events pass to what lies beneath and
 * shows it over the key window.
 */
#include "ride/TellFriendsView.h"

#include "platform/views/Window.h"

namespace lantu {

TellFriendsView::TellFriendsView(const QRect& bounds, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(bounds);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TellFriendsView* TellFriendsView::pushTellFriendsView(const QRect& bounds)
{
    auto* view = new TellFriendsView(bounds, Window::keyWindow());
    view->show();
    return view;
}

} // namespace lantu
