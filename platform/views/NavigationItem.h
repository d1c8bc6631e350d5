#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace lantu {

class BarButtonItem;
class ViewController;

// What a screen shows in the navigation bar while it is on top: a title (or a view in its place) and a
// left and a right item. The item belongs to its screen. A title view stays the screen's: it lives as a
// hidden child of the screen while the bar does not show it. Bar items are owned by the navigation item;
// a replaced one is deleted.
class NavigationItem final : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(ViewController* screen);

    ViewController* screen() const;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);
    BarButtonItem* leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem* item);
    BarButtonItem* rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

Q_SIGNALS:
    void changed();

private:
    void replace(QPointer<BarButtonItem>& slot, BarButtonItem* item);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<BarButtonItem> m_left;
    QPointer<BarButtonItem> m_right;
    bool m_hidesBackButton = false;
};

} // namespace lantu
