#pragma once

#include "platform/views/Image.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace lantu {

class Button;
class NavigationItem;

// The bar at the top of a navigation controller: 64 points high, of which the lowest 44 hold the top
// screen's title (or title view, centred) and its left and right items; the top 20 lie under the status
// bar. A left or right item's view keeps the x its owner gave it and is centred in height. Without a left
// item, and unless the item hides it, a back button with the previous screen's title shows on the left.
//
// The bar shows views that belong to the navigation item's screen; it hands them back when it shows
// another item or goes away.
class NavigationBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kContentTop = 20;
    static constexpr int kContentHeight = 44;

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    // The bar's own background, drawn with its caps; without one the app-wide default is stretched over
    // the bar, and without that a plain light bar shows.
    Image backgroundImage() const { return m_background; }
    void setBackgroundImage(const Image& image);
    // The colour of the bar's own back button.
    QColor tintColor() const;
    static void setDefaultBackgroundImage(const Image& image);
    static void setDefaultTintColor(const QColor& color);

    void showItem(NavigationItem* item, const QString& backTitle, bool canGoBack);
    NavigationItem* item() const;
    // The back button while it shows, else nothing.
    Button* backButton() const;

Q_SIGNALS:
    void backButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void releaseViews();
    void borrow(QWidget* view);
    void placeInBand(QWidget* view, int x);

    Image m_background;
    QPointer<NavigationItem> m_item;
    QPointer<QWidget> m_itemHome;
    QList<QPointer<QWidget>> m_borrowed;
    Button* m_backButton;
    QString m_backTitle;
    bool m_canGoBack = false;
};

} // namespace lantu
