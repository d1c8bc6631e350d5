#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace lantu {

class ImageView;
class Label;
class MapView;

// Looks over one shown window as a user sees it and lists what a user could not reach there, one line each:
// a control on show (a button, a text field, a list row, a switch, a picker, a map pin that takes taps) that a
// click at its centre would not reach, a list that cannot bring its last row into view (cut by the window's
// edge or with something laid over its bottom), and a one-line label or a text field's text cut by the
// window's edge or with a view or a picture stacked over it. A control or label counts as on show when it
// paints (visible, not faded out) and its centre lies inside every view it is drawn in; one that is
// mouse-transparent or disabled takes no taps and is left out. Each line names the view by class, text, place
// in window points and parents, and what lies over it.
class ReachCheck final
{
public:
    // The window must be shown: hit-testing follows the widgets' geometry and visibility.
    explicit ReachCheck(QWidget* window);

    // What a user could not reach: the view, what is wrong, and what lies over it (empty when nothing does).
    struct Finding
    {
        QString view;
        QString problem;
        QString cover;
        QString line() const;
    };
    const QList<Finding>& findings() const { return m_findings; }

private:
    void checkControl(QWidget* control, bool isRow);
    void checkItemRows(QAbstractItemView* view);
    void checkPins(MapView* map);
    void checkScrolling(QWidget* list);
    void checkLabel(Label* label);
    void checkFieldText(QLineEdit* field);
    void checkPicturesOver(QWidget* view, const QRect& text);
    void fail(const QString& view, const QString& problem, const QWidget* cover = nullptr);

    QRect inWindow(const QWidget* widget) const;
    // The part of the window that the widget's parents (the window included) let it draw in.
    QRect drawnArea(const QWidget* widget) const;
    bool paints(const QWidget* widget) const;
    bool takesTaps(const QWidget* widget) const;
    QWidget* hitAt(const QPoint& point) const;
    // Whether `over` (or the branch it is in) is stacked above `view`.
    bool stackedAbove(const QWidget* over, const QWidget* view) const;
    QString describe(const QWidget* widget) const;

    QWidget* m_window;
    // The pictures the window paints.
    QList<ImageView*> m_pictures;
    QList<Finding> m_findings;
};

} // namespace lantu
