/*
 * Lists what a user could not reach or read in one shown window. The constructor first gathers the
 * pictures that paint, which the text checks read later. It then walks every widget of the window
 * once and hands each to the checks that fit its type; one widget can go to several. Each check
 * skips views that do not paint or take no taps, works in window coordinates clipped by
 * `drawnArea`, and hit-tests with `hitAt`. A failing check records a `Finding` through `fail`,
 * using `describe` for the view and what covers it. Findings follow the order of the widget walk
 * and reflect the geometry at construction time.
 */
#include "tests/screens/ReachCheck.h"

#include "foundation/ui/CnTextField.h"
#include "foundation/ui/TwinLabelToggle.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/MapView.h"
#include "platform/views/PickerView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QtMath>

namespace lantu {

namespace {

// Drops every "lantu::" from the meta-object's class name, so "lantu::Button" becomes "Button".
QString className(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className()).remove(QStringLiteral("lantu::"));
}

// The text a user sees on the widget, tried type by type in this order, so `Button`'s current
// title wins over the generic button text. Any other widget yields an empty text, which `describe`
// leaves out.
QString shownText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const Button*>(widget))
        return button->currentTitle();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const Label*>(widget))
        return label->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->toPlainText();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (const auto* cell = qobject_cast<const TableViewCell*>(widget)) {
        // The row's own label, or the first label of the views the row adds.
        for (const Label* label : cell->findChildren<const Label*>()) {
            // A blank or whitespace-only label is passed over, so a spacer label does not stand as
            // the row's text.
            if (!label->text().trimmed().isEmpty())
                return label->text();
        }
    }
    return QString();
}

// The widget types that `checkControl` treats as taking taps; table rows are matched separately in
// the constructor.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const TwinLabelToggle*>(widget) || qobject_cast<const PickerView*>(widget);
}

// Formats the position and size, e.g. QRect(10, 20, 30, 40) becomes "(10,20 30x40)".
QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A label's text as it is drawn: its size on one line, placed by the label's alignment, cut to the label.
QRect textRect(const Label* label)
{
    // The horizontal start comes from the alignment. For a label 100 wide with text 60 wide, right
    // alignment gives x = 40, centring gives x = 20, and any other alignment gives 0. The text is
    // centred vertically unless top or bottom is set: a label 30 high with text 20 high gives y =
    // 5. The final intersection cuts the text to the label's own rect.
    const QSize need = label->sizeThatFits();
    const Qt::Alignment alignment = label->textAlignment();
    int x = 0;
    if (alignment & Qt::AlignRight)
        x = label->width() - need.width();
    else if (alignment & Qt::AlignHCenter)
        x = (label->width() - need.width()) / 2;
    int y = (label->height() - need.height()) / 2;
    if (alignment & Qt::AlignTop)
        y = 0;
    else if (alignment & Qt::AlignBottom)
        y = label->height() - need.height();
    return QRect(QPoint(x, y), need) & label->rect();
}

// Less than this along either side is an edge touching the text, not a picture over it.
constexpr int kMinimumOverlap = 3;

// True when any ancestor scrolls. A label clipped inside such a parent can be scrolled into view,
// so its cut is not reported.
bool scrolls(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const ScrollView*>(parent) || qobject_cast<const QAbstractScrollArea*>(parent))
            return true;
    }
    return false;
}

} // namespace

// The pictures are collected before the widget walk because `checkPicturesOver`, reached from the
// label and field checks, reads `m_pictures`. Widgets belonging to another top-level window and
// pictures with a null image are left out.
ReachCheck::ReachCheck(QWidget* window)
    : m_window(window)
{
    for (ImageView* picture : window->findChildren<ImageView*>()) {
        if (picture->window() == window && !picture->image().isNull() && paints(picture))
            m_pictures.append(picture);
    }
    // `findChildren` returns every descendant at any depth. Each widget is tested against all of
    // the checks below, so one widget can match several of them.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window)
            continue;
        // The `else` keeps a table row from also being checked as a plain control.
        if (qobject_cast<TableViewCell*>(widget))
            checkControl(widget, true);
        else if (isControl(widget))
            checkControl(widget, false);
        if (auto* map = qobject_cast<MapView*>(widget))
            checkPins(map);
        // An item view is also a scroll area, so it gets both the row check here and the scrolling
        // check below.
        if (auto* items = qobject_cast<QAbstractItemView*>(widget))
            checkItemRows(items);
        if (qobject_cast<ScrollView*>(widget) || qobject_cast<QAbstractScrollArea*>(widget))
            checkScrolling(widget);
        if (auto* label = qobject_cast<Label*>(widget))
            checkLabel(label);
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            checkFieldText(field);
    }
}

void ReachCheck::checkControl(QWidget* control, bool isRow)
{
    // A control that is not painted, or that does not take taps, cannot be missed by a click, so
    // it is skipped.
    if (!paints(control) || !takesTaps(control))
        return;
    const QPoint centre = inWindow(control).center();
    // A centre outside what the parents let the control draw in means the control is not on show,
    // so nothing is reported for it.
    if (!drawnArea(control).contains(centre))
        return;
    QWidget* hit = hitAt(centre);
    // A hit on the control itself or on any widget inside it, such as a row's label, counts as
    // reaching it.
    if (hit == control || control->isAncestorOf(hit))
        return;
    if (isRow) {
        // A row's empty parts are the list's.
        for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
            // Only the nearest enclosing `TableView` counts: after it is found the loop breaks, so
            // an outer table's area is not accepted.
            if (auto* table = qobject_cast<TableView*>(parent)) {
                if (hit == table || hit == table->contentView())
                    return;
                break;
            }
        }
    }
    fail(describe(control), QStringLiteral("a click at its centre reaches"), hit);
}

// An item view's rows are drawn by the view, not widgets: a row on show must be reached through the viewport
// (or a widget the view placed on it).
void ReachCheck::checkItemRows(QAbstractItemView* view)
{
    // Row rectangles from `visualRect` are in viewport coordinates; `origin` moves them into
    // window coordinates.
    QWidget* viewport = view->viewport();
    // Without a model there are no rows to check.
    if (!view->model() || !paints(viewport) || !takesTaps(viewport))
        return;
    const QRect shown = drawnArea(viewport) & inWindow(viewport);
    const QPoint origin = viewport->mapTo(m_window, QPoint(0, 0));
    // Only the top-level rows under the root index are checked, and only in column 0.
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        const QRect rect = view->visualRect(index).translated(origin);
        // Rows with an empty rectangle, or whose centre lies outside the visible part of the
        // viewport (for example, scrolled away), are not on show.
        if (rect.isEmpty() || !shown.contains(rect.center()))
            continue;
        QWidget* hit = hitAt(rect.center());
        if (hit == viewport || viewport->isAncestorOf(hit))
            continue;
        // Cut to 24 characters after collapsing whitespace, the same limit `describe` uses.
        const QString text = index.data().toString().simplified().left(24);
        fail(QStringLiteral("%1 row %2 '%3' %4 of %5")
                 .arg(className(view))
                 .arg(row)
                 .arg(text, rectText(rect), describe(view)),
            QStringLiteral("a click at its centre reaches"), hit);
    }
}

void ReachCheck::checkPins(MapView* map)
{
    if (!paints(map) || !takesTaps(map))
        return;
    const QRect shown = drawnArea(map) & inWindow(map);
    for (const MapPinView* pin : map->annotationViews()) {
        // Hidden pins, and pins that cannot show a callout, are not counted as pins to reach.
        if (pin->isHidden() || !pin->canShowCallout())
            continue;
        // The pin frame is in the map's coordinates, so its centre is mapped through the map into
        // the window.
        const QPoint centre = map->mapTo(m_window, pin->frame().center().toPoint());
        if (!shown.contains(centre))
            continue;
        QWidget* hit = hitAt(centre);
        if (hit == map || map->isAncestorOf(hit))
            continue;
        // A pin without an annotation is reported with an empty title.
        const QString title = pin->annotation() ? pin->annotation()->title() : QString();
        const QRect frame = pin->frame().toRect().translated(map->mapTo(m_window, QPoint(0, 0)));
        fail(QStringLiteral("map pin '%1' %2 on %3").arg(title, rectText(frame), describe(map)),
            QStringLiteral("a tap at its centre reaches"), hit);
    }
}

// A list scrolls up and down; another scroll view the way its content is larger. Only a cut along that way
// keeps content out of reach.
void ReachCheck::checkScrolling(QWidget* list)
{
    // A `ScrollView` is its own viewport; a scroll area scrolls through its `viewport()` widget.
    QWidget* viewport = list;
    bool vertical = true;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(list)) {
        viewport = area->viewport();
        // An item view always counts as vertical. Any other scroll area is vertical when its
        // vertical bar has a range; otherwise it is horizontal when its horizontal bar has a
        // range. If neither bar has a range, nothing scrolls and the check ends. When both
        // directions scroll, vertical wins.
        if (!qobject_cast<QAbstractItemView*>(list)) {
            vertical = area->verticalScrollBar()->maximum() > 0;
            if (!vertical && area->horizontalScrollBar()->maximum() <= 0)
                return;
        }
    } else if (!qobject_cast<TableView*>(list)) {
        const QSize content = static_cast<ScrollView*>(list)->contentSize();
        vertical = content.height() > list->height();
        if (!vertical && content.width() <= list->width())
            return;
    }
    if (!paints(viewport) || !takesTaps(viewport))
        return;
    const QRect rect = inWindow(viewport);
    const QRect shown = rect & drawnArea(viewport);
    // A viewport whose centre is not shown is not on show, so nothing is reported for it.
    if (!shown.contains(rect.center()))
        return;
    // Only the two sides along the scrolling direction are compared, so a vertical list clipped at
    // its right edge is not reported as cut.
    const bool cut = vertical ? shown.top() != rect.top() || shown.bottom() != rect.bottom()
                              : shown.left() != rect.left() || shown.right() != rect.right();
    if (cut) {
        // If the whole viewport fits inside the window, the clipping came from its parents;
        // otherwise the window's edge cut it.
        const QString where = m_window->rect().contains(rect)
            ? QStringLiteral("is cut by its parents to ")
            : QStringLiteral("runs past the window's edge, shows only ");
        fail(describe(list),
            QStringLiteral("its viewport ") + rectText(rect) + QLatin1Char(' ') + where + rectText(shown)
                + QStringLiteral(": its last rows cannot be scrolled into view"));
        return;
    }
    if (!vertical)
        return;
    // Three probes at a quarter, a half and three quarters of the width, on the second-last pixel
    // row. `QRect::bottom()` is top + height - 1, so for a viewport at (0,0 320x480) the probes
    // are (80,478), (160,478) and (240,478). The first covered probe is reported and the check
    // stops.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        const QPoint bottom(rect.left() + rect.width() * quarter / 4, rect.bottom() - 1);
        QWidget* hit = hitAt(bottom);
        if (hit != list && !list->isAncestorOf(hit)) {
            fail(describe(list),
                QStringLiteral("its bottom edge is covered at (%1,%2) by").arg(bottom.x()).arg(bottom.y()), hit);
            return;
        }
    }
}

void ReachCheck::checkLabel(Label* label)
{
    // Only single-line labels with visible text are checked, and only when they paint and their
    // text fits their width.
    if (label->numberOfLines() != 1 || label->text().trimmed().isEmpty() || !paints(label)
        || label->sizeThatFits().width() > label->width())
        return;
    const QRect text = textRect(label).translated(inWindow(label).topLeft());
    if (text.isEmpty() || !drawnArea(label).contains(text.center()))
        return;
    // Each parent up to, but not including, the window clips the text. The window's own edge is
    // tested separately right after.
    QRect inParents = text;
    for (const QWidget* parent = label->parentWidget(); parent && parent != m_window; parent = parent->parentWidget())
        inParents &= inWindow(parent);
    if (!m_window->rect().contains(inParents)) {
        fail(describe(label),
            QStringLiteral("its text ") + rectText(text) + QStringLiteral(" is cut by the window's edge"));
        return;
    }
    // A cut made by a parent is not reported when some ancestor scrolls, since scrolling can bring
    // the text into view.
    if (inParents != text && !scrolls(label)) {
        fail(describe(label),
            QStringLiteral("its text ") + rectText(text) + QStringLiteral(" is cut by its parents to ")
                + rectText(inParents));
        return;
    }
    const int middle = text.center().y();
    // Probes the text's centre and points 2 pixels inside each end, all on its middle row.
    for (const QPoint& point : { text.center(), QPoint(text.left() + 2, middle), QPoint(text.right() - 2, middle) }) {
        QWidget* hit = hitAt(point);
        // A hit on the bare window, on the label itself or on any container that holds it is not a
        // cover. Any other widget counts only if it is stacked above the label.
        if (hit != m_window && !hit->isAncestorOf(label) && stackedAbove(hit, label)) {
            fail(describe(label), QStringLiteral("its text at (%1,%2) is under").arg(point.x()).arg(point.y()), hit);
            return;
        }
    }
    // Pictures take no taps, so the hit-tests above miss them; they are checked by overlap
    // instead.
    checkPicturesOver(label, text);
}

void ReachCheck::checkFieldText(QLineEdit* field)
{
    // An empty field shows its placeholder. Otherwise `displayText` is measured, so a masked field
    // is measured as drawn.
    const QString shown = field->text().isEmpty() ? field->placeholderText() : field->displayText();
    if (shown.isEmpty() || !paints(field))
        return;
    // The field's rect minus its text margins is the space the text can take.
    QRect area = field->rect().marginsRemoved(field->textMargins());
    // A field that ends its text before a view laid over its end draws nothing under that view.
    if (const auto* cnField = qobject_cast<CnTextField*>(field))
        area.setWidth(area.width() - qCeil(cnField->trailingOverlayWidth()));
    // Text wider than the space is counted only as wide as the space.
    const int width = std::min(field->fontMetrics().horizontalAdvance(shown), area.width());
    int x = area.left();
    // For a right-aligned field with space starting at 4 and 100 wide (right edge 103), text 40
    // wide starts at 103 + 1 - 40 = 64.
    if (field->alignment() & Qt::AlignRight)
        x = area.right() + 1 - width;
    else if (field->alignment() & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    const QRect text = QRect(x, area.top(), width, area.height()).translated(inWindow(field).topLeft());
    // A field's text is checked only for pictures stacked over it; there is no hit-test and no
    // check for being cut.
    if (drawnArea(field).contains(text.center()))
        checkPicturesOver(field, text);
}

// Pictures take no taps, so hit-testing passes through them; one stacked over a text hides part of it.
void ReachCheck::checkPicturesOver(QWidget* view, const QRect& text)
{
    // `std::as_const` keeps the loop from detaching the shared list.
    for (ImageView* picture : std::as_const(m_pictures)) {
        // A picture that contains the view (a background) or lies inside it (an icon) is part of
        // it, not a cover.
        if (picture->isAncestorOf(view) || view->isAncestorOf(picture))
            continue;
        const QRect over = inWindow(picture) & drawnArea(picture) & text;
        // Only an overlap of at least 3x3 counts; the first such picture stacked above the text is
        // reported, and the check stops.
        if (over.width() >= kMinimumOverlap && over.height() >= kMinimumOverlap && stackedAbove(picture, view)) {
            fail(describe(view), QStringLiteral("its text ") + rectText(text) + QStringLiteral(" is under"), picture);
            return;
        }
    }
}

QString ReachCheck::Finding::line() const
{
    // Joins the parts as "view: problem cover"; with no cover there is no trailing space.
    return view + QStringLiteral(": ") + problem + (cover.isEmpty() ? QString() : QLatin1Char(' ') + cover);
}

void ReachCheck::fail(const QString& view, const QString& problem, const QWidget* cover)
{
    // The cover is described when the finding is recorded, so its text and place are those at that
    // moment.
    m_findings.append({ view, problem, cover ? describe(cover) : QString() });
}

QRect ReachCheck::inWindow(const QWidget* widget) const
{
    // Assumes `m_window` is an ancestor of the widget, as it is for every widget the constructor
    // collects.
    return QRect(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
}

QRect ReachCheck::drawnArea(const QWidget* widget) const
{
    // Starts from the window's rect and intersects it with each parent's rect, leaving out the
    // widget's own. For example, a parent at (0,400 320x200) in a 320x480 window leaves (0,400
    // 320x80).
    QRect area = m_window->rect();
    for (const QWidget* parent = widget->parentWidget(); parent && parent != m_window; parent = parent->parentWidget())
        area &= inWindow(parent);
    return area;
}

bool ReachCheck::paints(const QWidget* widget) const
{
    // `isVisible` is false when the widget or any ancestor is hidden. A zero `View::alpha` on the
    // widget or any ancestor below the window also counts as not painting; the window's own alpha
    // is not read.
    if (!widget->isVisible())
        return false;
    for (const QWidget* view = widget; view && view != m_window; view = view->parentWidget()) {
        if (View::alpha(view) <= 0)
            return false;
    }
    return true;
}

bool ReachCheck::takesTaps(const QWidget* widget) const
{
    // `isEnabled` already reflects disabled ancestors. Mouse transparency is checked on every
    // level below the window.
    if (!widget->isEnabled())
        return false;
    for (const QWidget* view = widget; view && view != m_window; view = view->parentWidget()) {
        if (view->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false;
    }
    return true;
}

QWidget* ReachCheck::hitAt(const QPoint& point) const
{
    // `childAt` takes a point in the window's coordinates and returns the deepest child there. An
    // empty spot returns the window itself, which callers compare against.
    QWidget* hit = m_window->childAt(point);
    return hit ? hit : m_window;
}

bool ReachCheck::stackedAbove(const QWidget* over, const QWidget* view) const
{
    // The chain holds `over` itself at index 0, then its ancestors in order upward.
    QList<const QWidget*> overChain;
    for (const QWidget* widget = over; widget; widget = widget->parentWidget())
        overChain.append(widget);
    const QWidget* viewBranch = view;
    // Walks up from `view`, tracking which child branch it came through. The first ancestor found
    // in `over`'s chain at an index above 0 is the common parent of two different branches. Qt
    // paints later children above earlier ones. For example, if the parent's children are [A, B],
    // with `view` in A and `over` in B, the result is true.
    for (const QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
        const qsizetype at = overChain.indexOf(parent);
        // If `over` is itself an ancestor of `view` (index 0), the walk goes on upward. Any higher
        // match then compares a branch with itself and gives false. With no common ancestor at
        // all, the result is false.
        if (at > 0) {
            const QObjectList& children = parent->children();
            return children.indexOf(overChain.at(at - 1)) > children.indexOf(viewBranch);
        }
        viewBranch = parent;
    }
    return false;
}

QString ReachCheck::describe(const QWidget* widget) const
{
    QString text = className(widget);
    const QString shown = shownText(widget).simplified();
    if (!shown.isEmpty())
        text += QStringLiteral(" '%1'").arg(shown.left(24));
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" #") + widget->objectName();
    if (widget != m_window)
        text += QLatin1Char(' ') + rectText(inWindow(widget));
    // The named views around it, up to its screen; plain containers say nothing.
    QStringList parents;
    // Lists at most three named parents, stopping at the first view controller. The result reads
    // like "Button 'OK' (16,400 288x44) in ScrollView/ViewController".
    for (const QWidget* parent = widget->parentWidget(); parent && parents.size() < 3;
         parent = parent->parentWidget()) {
        // Only widgets that are exactly `QWidget` are skipped; subclasses are always named.
        if (parent->metaObject() == &QWidget::staticMetaObject)
            continue;
        parents.append(className(parent));
        if (qobject_cast<const ViewController*>(parent))
            break;
    }
    if (!parents.isEmpty())
        text += QStringLiteral(" in ") + parents.join(QLatin1Char('/'));
    return text;
}

} // namespace lantu
