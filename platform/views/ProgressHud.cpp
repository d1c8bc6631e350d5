/*
 * Covers a view with a same-size overlay that draws a dark rounded box holding a spinner and an
 * optional label. The static helpers find HUDs among the view's direct children, choosing the last
 * one not already hiding. An event filter on the view keeps the overlay sized to it. Hiding sets
 * m_hiding at once, optionally fades from the current alpha, then remove() unhooks the filter,
 * stops the spinner and deletes the widget later.
 */
#include "platform/views/ProgressHud.h"

#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace lantu {

namespace {

constexpr qreal kMargin = 20;
constexpr qreal kPadding = 4;
constexpr qreal kMinimumSide = 80;
constexpr qreal kCornerRadius = 10;

QList<ProgressHud*> hudsOf(QWidget* view)
{
    // Only direct children count, so HUDs inside nested views are not found.
    return view ? view->findChildren<ProgressHud*>(Qt::FindDirectChildrenOnly) : QList<ProgressHud*>();
}

} // namespace

ProgressHud::ProgressHud(QWidget* view)
    : QWidget(view)
    , m_indicator(new ActivityIndicatorView(ActivityIndicatorView::Style::WhiteLarge, this))
    , m_label(new Label(this))
{
    m_label->setFont(Font::boldSystemFontOfSize(16));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignCenter);
    m_label->hide();
    if (view) {
        setGeometry(view->rect());
        // The filter lets eventFilter() follow the view's resizes; remove() uninstalls it.
        view->installEventFilter(this);
    }
    // Lays out the spinner once even before any label text is set.
    layoutBox();
}

ProgressHud* ProgressHud::showHUDAddedToAnimated(QWidget* view, bool animated)
{
    auto* hud = new ProgressHud(view);
    hud->showAnimated(animated);
    return hud;
}

bool ProgressHud::hideHUDForViewAnimated(QWidget* view, bool animated)
{
    ProgressHud* hud = HUDForView(view);
    if (!hud)
        return false;
    hud->hideAnimated(animated);
    return true;
}

int ProgressHud::hideAllHUDsForViewAnimated(QWidget* view, bool animated)
{
    int count = 0;
    for (ProgressHud* hud : hudsOf(view)) {
        // HUDs already fading out are left alone and not counted.
        if (!hud->isHiding()) {
            hud->hideAnimated(animated);
            ++count;
        }
    }
    return count;
}

ProgressHud* ProgressHud::HUDForView(QWidget* view)
{
    const QList<ProgressHud*> huds = hudsOf(view);
    // Walks backwards so the child last in the view's list wins.
    for (auto it = huds.crbegin(); it != huds.crend(); ++it) {
        if (!(*it)->isHiding())
            return *it;
    }
    return nullptr;
}

QString ProgressHud::labelText() const
{
    return m_label->text();
}

void ProgressHud::setLabelText(const QString& text)
{
    m_label->setText(text);
    // An empty text hides the label, so the box shrinks back to spinner size.
    m_label->setVisible(!text.isEmpty());
    layoutBox();
}

void ProgressHud::showAnimated(bool animated)
{
    m_indicator->startAnimating();
    // Raised so the overlay sits above siblings added after it and takes their taps.
    raise();
    show();
    if (!animated)
        return;
    View::setAlpha(this, 0);
    m_fade = Animation::run(this, kFadeMs, QEasingCurve::Linear, [this](qreal p) { View::setAlpha(this, p); });
}

void ProgressHud::hideAnimated(bool animated)
{
    // A second hide while one is running does nothing, so remove() runs once.
    if (m_hiding)
        return;
    m_hiding = true;
    // Stops a fade-in still running, so it cannot fight the fade-out.
    m_fade.stop();
    if (!animated) {
        remove();
        return;
    }
    // Fades from the current alpha, so a HUD hidden mid-fade-in does not jump to opaque first.
    const double from = View::alpha(this);
    m_fade = Animation::run(
        this, kFadeMs, QEasingCurve::Linear, [this, from](qreal p) { View::setAlpha(this, from * (1 - p)); },
        [this] { remove(); });
}

void ProgressHud::remove()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    m_indicator->stopAnimating();
    View::removeFromSuperview(this);
    // Deferred deletion, since this may run inside the fade animation's own callback.
    deleteLater();
}

bool ProgressHud::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutBox();
    }
    // The event is passed on, so the view still gets its resize.
    return QWidget::eventFilter(watched, event);
}

QRectF ProgressHud::boxRect() const
{
    QSizeF content = m_indicator->size();
    if (!m_label->isHidden()) {
        const QSize text = m_label->sizeThatFits();
        content = QSizeF(qMax(content.width(), qreal(text.width())), content.height() + kPadding + text.height());
    }
    // The box is at least 80 square and grows to fit content plus a 20-point margin each side.
    const qreal side = qMax(kMinimumSide, content.height() + 2 * kMargin);
    // The width follows the content but stays within the view minus margins, never narrower than
    // the height: with a 150×20 label under a 37-point spinner, height is 37 + 4 + 20 + 40 = 101
    // and width is min(190, 280) = 190 in a 320-wide view.
    const QSizeF box(qMax(side, qMin(content.width() + 2 * kMargin, width() - 2 * kMargin)), side);
    return QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void ProgressHud::layoutBox()
{
    const QRectF box = boxRect();
    qreal top = box.top() + kMargin;
    if (!m_label->isHidden())
        top = box.center().y() - (m_indicator->height() + kPadding + m_label->sizeThatFits().height()) / 2;
    m_indicator->move(qRound(box.center().x() - m_indicator->width() / 2.0), qRound(top));
    // The label spans the box less 4 points each side and centres its text there.
    m_label->resize(int(box.width() - 2 * kPadding), m_label->sizeThatFits().height());
    m_label->move(qRound(box.left() + kPadding), qRound(top + m_indicator->height() + kPadding));
    update();
}

void ProgressHud::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(boxRect(), kCornerRadius, kCornerRadius);
    // Black at alpha 204, about 80% opaque.
    painter.fillPath(box, QColor(0, 0, 0, 204));
}

} // namespace lantu
