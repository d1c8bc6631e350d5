/*
 * A centred alert box of title, message and buttons over a dim backdrop. A cancel button takes
 * index 0, and the other buttons follow in order. show parents the alert to the last window and
 * records it in a list of guarded pointers, from which visibleAlerts reads. A click tells the
 * delegate, then dismisses the alert, which removes it from that list and deletes it later.
 * Exactly two buttons share one row; any other count is stacked with cancel last.
 */
#include "platform/views/AlertView.h"

#include "platform/views/Button.h"
#include "platform/views/ChoiceButton.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace lantu {

namespace {

constexpr int kBoxWidth = 270;
constexpr int kTextMargin = 16;
constexpr int kButtonHeight = 44;

QList<QPointer<AlertView>>& shownAlerts()
{
    // The guarded pointers become null when an alert is deleted, so visibleAlerts never returns a
    // destroyed alert even if removal was missed.
    static QList<QPointer<AlertView>> alerts;
    return alerts;
}

} // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
    const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : m_titleLabel(new Label(this))
    , m_messageLabel(new Label(this))
    , m_delegate(delegate)
{
    m_titleLabel->setFont(Font::boldSystemFontOfSize(17));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(title);
    m_messageLabel->setFont(Font::systemFontOfSize(13));
    m_messageLabel->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setText(message);
    if (!cancelButtonTitle.isNull()) {
        m_cancelButtonIndex = 0;
        m_buttons.append(ChoiceButton::make(cancelButtonTitle, ChoiceButton::Kind::Cancel, this));
        // Cancel is always index 0 when present, so its click reports 0.
        connect(m_buttons.last(), &Button::clicked, this, [this] { clicked(0); });
    }
    for (const QString& other : otherButtonTitles)
        addButtonWithTitle(other);
    hide();
}

QString AlertView::title() const
{
    return m_titleLabel->text();
}

QString AlertView::message() const
{
    return m_messageLabel->text();
}

void AlertView::setMessage(const QString& message)
{
    m_messageLabel->setText(message);
    layoutBox();
}

int AlertView::tag() const
{
    return View::tag(this);
}

void AlertView::setTag(int tag)
{
    View::setTag(this, tag);
}

int AlertView::addButtonWithTitle(const QString& title)
{
    const int index = int(m_buttons.size());
    m_buttons.append(ChoiceButton::make(title, ChoiceButton::Kind::Plain, this));
    connect(m_buttons.last(), &Button::clicked, this, [this, index] { clicked(index); });
    // Re-lays out at once, because adding a button changes the box height.
    layoutBox();
    return index;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    const Button* button = m_buttons.value(index);
    return button ? button->title(Button::State::Normal) : QString();
}

int AlertView::firstOtherButtonIndex() const
{
    const int first = m_cancelButtonIndex == 0 ? 1 : 0;
    // With cancel and one other, this gives 1. With only a cancel button, first is 1 with a size
    // of 1, so the result is -1.
    return first < m_buttons.size() ? first : -1;
}

void AlertView::show()
{
    if (m_dismissed || isVisible())
        return;
    const QList<Window*> windows = Window::windows();
    if (!windows.isEmpty()) {
        setParent(windows.last());
        setGeometry(windows.last()->rect());
    } else {
        setParent(nullptr);
        // Without any window, the alert becomes a top-level widget of screen size.
        resize(Screen::bounds().size());
    }
    layoutBox();
    QWidget::show();
    raise();
    shownAlerts().append(this);
}

void AlertView::clicked(int index)
{
    if (m_dismissed)
        return;
    QPointer<AlertView> self(this);
    if (AlertViewDelegate* delegate = m_delegate.get())
        delegate->alertViewClickedButtonAtIndex(this, index);
    // The guard skips dismissal if the delegate destroyed the alert; a dismissal made by the
    // delegate itself makes the second call return early.
    if (self)
        dismissWithClickedButtonIndexAnimated(index, true);
}

void AlertView::dismissWithClickedButtonIndexAnimated(int, bool)
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    // Dismissing ignores the index and the animation, takes the alert off the visible list and
    // hides it at once.
    shownAlerts().removeAll(this);
    View::removeFromSuperview(this);
    deleteLater();
}

QList<AlertView*> AlertView::visibleAlerts()
{
    QList<AlertView*> alerts;
    for (const QPointer<AlertView>& alert : std::as_const(shownAlerts())) {
        if (alert)
            alerts.append(alert);
    }
    return alerts;
}

QRect AlertView::boxRect() const
{
    const int textWidth = kBoxWidth - 2 * kTextMargin;
    const int textHeight
        = m_titleLabel->sizeThatFits(textWidth).height() + m_messageLabel->sizeThatFits(textWidth).height() + 5;
    const int rows = m_buttons.size() == 2 ? 1 : int(m_buttons.size());
    // The 20 above and below the text frame it. For a 21-point title, a 16-point message and two
    // buttons (one row), the height is 20 + (21 + 16 + 5) + 20 + 44 = 126.
    const int height = 20 + textHeight + 20 + rows * kButtonHeight;
    return { (width() - kBoxWidth) / 2, (this->height() - height) / 2, kBoxWidth, height };
}

void AlertView::layoutBox()
{
    const QRect box = boxRect();
    const int textWidth = kBoxWidth - 2 * kTextMargin;
    m_titleLabel->setGeometry(
        box.left() + kTextMargin, box.top() + 20, textWidth, m_titleLabel->sizeThatFits(textWidth).height());
    // QRect::bottom is top + height - 1, so the +6 leaves a 5-point gap, matching the 5 that
    // boxRect adds.
    m_messageLabel->setGeometry(box.left() + kTextMargin, m_titleLabel->geometry().bottom() + 6, textWidth,
        m_messageLabel->sizeThatFits(textWidth).height());
    // The +1 turns the inclusive bottom into the box's end, so the buttons fill the box's last
    // rows exactly.
    int top = box.bottom() + 1 - (m_buttons.size() == 2 ? 1 : int(m_buttons.size())) * kButtonHeight;
    if (m_buttons.size() == 2) {
        // In the two-button row, index 0 (cancel, when present) takes the left half.
        m_buttons.at(0)->setGeometry(box.left(), top, kBoxWidth / 2, kButtonHeight);
        m_buttons.at(1)->setGeometry(box.left() + kBoxWidth / 2, top, kBoxWidth - kBoxWidth / 2, kButtonHeight);
        return;
    }
    // Stacked, the cancel button comes last.
    for (int index = 0; index < m_buttons.size(); ++index) {
        if (index == m_cancelButtonIndex)
            continue;
        m_buttons.at(index)->setGeometry(box.left(), top, kBoxWidth, kButtonHeight);
        top += kButtonHeight;
    }
    if (m_cancelButtonIndex >= 0)
        m_buttons.at(m_cancelButtonIndex)->setGeometry(box.left(), top, kBoxWidth, kButtonHeight);
}

void AlertView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

void AlertView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    const QRect box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, 7, 7);
    painter.fillPath(shape, QColor(248, 248, 248, 245));
    painter.setPen(QColor(200, 200, 200));
    const int rows = m_buttons.size() == 2 ? 1 : int(m_buttons.size());
    for (int row = 0; row < rows; ++row) {
        // A line runs along the top of each button row; the two-button case also gets a vertical
        // divider between its halves.
        const int y = box.bottom() + 1 - (rows - row) * kButtonHeight;
        painter.drawLine(box.left(), y, box.right(), y);
    }
    if (m_buttons.size() == 2)
        painter.drawLine(box.center().x(), box.bottom() + 1 - kButtonHeight, box.center().x(), box.bottom());
}

} // namespace lantu
