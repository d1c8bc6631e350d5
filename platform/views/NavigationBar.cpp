/*
 * Draws the navigation bar and places the current NavigationItem's views on it. showItem records
 * the item, the back title and whether going back is possible, follows the item's changed signal,
 * and calls refresh. refresh first returns the views it borrowed before. It then borrows the title
 * view and any custom left or right views, or shows its own back button. Borrowed views are
 * reparented into the bar. On release they go back to the item's screen, or are deleted if that
 * screen is gone, and the destructor does the same. The default background and tint are
 * function-local statics shared by every bar.
 */
#include "platform/views/NavigationBar.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ViewController.h"

#include <QPainter>

namespace lantu {

namespace {

constexpr int kBackButtonX = 5;

Image& defaultBackground()
{
    static Image image;
    return image;
}

QColor& defaultTint()
{
    static QColor colour(0, 122, 255);
    return colour;
}

} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_backButton(new Button(this))
{
    // The bar starts at its parent's width, or 320 points without a parent.
    resize(parent ? parent->width() : 320, kHeight);
    m_backButton->titleLabel()->setFont(Font::systemFontOfSize(17));
    m_backButton->hide();
    connect(m_backButton, &Button::clicked, this, &NavigationBar::backButtonClicked);
}

NavigationBar::~NavigationBar()
{
    // Views go back before QWidget's destructor deletes its children; otherwise borrowed views
    // would be destroyed with the bar.
    releaseViews();
}

void NavigationBar::setBackgroundImage(const Image& image)
{
    m_background = image;
    update();
}

QColor NavigationBar::tintColor() const
{
    // Every bar returns the shared default tint; there is no per-bar colour.
    return defaultTint();
}

void NavigationBar::setDefaultBackgroundImage(const Image& image)
{
    defaultBackground() = image;
}

void NavigationBar::setDefaultTintColor(const QColor& color)
{
    defaultTint() = color;
}

NavigationItem* NavigationBar::item() const
{
    return m_item;
}

Button* NavigationBar::backButton() const
{
    return m_backButton->isHidden() ? nullptr : m_backButton;
}

void NavigationBar::showItem(NavigationItem* item, const QString& backTitle, bool canGoBack)
{
    // For the same item the connection is kept, and only the titles and the layout refresh.
    if (m_item != item) {
        // Views are released before m_item and m_itemHome change, so they return to the old item's
        // screen.
        releaseViews();
        if (m_item)
            disconnect(m_item, nullptr, this, nullptr);
        m_item = item;
        m_itemHome = item ? item->screen() : nullptr;
        if (item)
            connect(item, &NavigationItem::changed, this, &NavigationBar::refresh);
    }
    m_backTitle = backTitle;
    m_canGoBack = canGoBack;
    refresh();
}

void NavigationBar::releaseViews()
{
    for (const QPointer<QWidget>& view : std::as_const(m_borrowed)) {
        if (!view)
            continue;
        // If the screen is gone, the view is deleted. Otherwise it is hidden and reparented to its
        // screen.
        if (m_itemHome) {
            view->hide();
            view->setParent(m_itemHome);
        } else {
            delete view.data();
        }
    }
    m_borrowed.clear();
}

void NavigationBar::borrow(QWidget* view)
{
    // The view is reparented only when needed.
    if (view->parentWidget() != this)
        view->setParent(this);
    m_borrowed.append(view);
    view->show();
}

void NavigationBar::placeInBand(QWidget* view, int x)
{
    // A view is centred in the 44-point band. A 30-point button lands at y = 20 + 7 = 27.
    view->move(x, kContentTop + (kContentHeight - view->height()) / 2);
}

void NavigationBar::refresh()
{
    // Every refresh starts from nothing: borrowed views are returned and the back button is
    // hidden.
    releaseViews();
    m_backButton->hide();
    if (!m_item) {
        update();
        return;
    }
    if (QWidget* titleView = m_item->titleView()) {
        borrow(titleView);
        placeInBand(titleView, (width() - titleView->width()) / 2);
    }
    BarButtonItem* left = m_item->leftBarButtonItem();
    if (left && left->customView()) {
        borrow(left->customView());
        placeInBand(left->customView(), left->customView()->x());
    } else if (!left && m_canGoBack && !m_item->hidesBackButton()) {
        m_backButton->setTitle(QStringLiteral("‹ ") + m_backTitle, Button::State::Normal);
        m_backButton->setTitleColor(tintColor(), Button::State::Normal);
        m_backButton->setTitleColor(tintColor().lighter(150), Button::State::Highlighted);
        // The button is its title's width plus 10 points wide, and 30 points high.
        m_backButton->resize(m_backButton->titleLabel()->sizeThatFits().width() + 10, 30);
        placeInBand(m_backButton, kBackButtonX);
        m_backButton->show();
    }
    BarButtonItem* right = m_item->rightBarButtonItem();
    if (right && right->customView()) {
        borrow(right->customView());
        placeInBand(right->customView(), right->customView()->x());
    }
    update();
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title view is centred on the bar's width, so a resize lays everything out again.
    refresh();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_background.isNull()) {
        m_background.drawInRect(&painter, rect());
    } else if (!defaultBackground().isNull()) {
        // The bar's own background is drawn with drawInRect, while the default bitmap is stretched
        // over the whole bar.
        painter.drawImage(rect(), defaultBackground().bitmap());
    } else {
        painter.fillRect(rect(), QColor(247, 247, 247));
        // The plain bar gets a one-point grey line along its bottom.
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(178, 178, 178));
    }
    // Title text is drawn only when there is no title view.
    if (!m_item || m_item->titleView() || m_item->title().isEmpty())
        return;
    painter.setFont(Font::boldSystemFontOfSize(17));
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, kContentTop, width(), kContentHeight), Qt::AlignCenter, m_item->title());
}

} // namespace lantu
