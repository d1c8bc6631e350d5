/*
 * A bottom sheet of choice buttons over a dim backdrop. The constructor appends the buttons in
 * index order: destructive, the others, then cancel. Each button's click goes to clicked(index),
 * which tells the delegate and then dismisses the sheet. showInView puts the sheet over the whole
 * top-level window. Layout and painting both derive the two rounded groups from the current size
 * through mainGroup and cancelGroup, so resizes stay consistent.
 */
#include "platform/views/ActionSheet.h"

#include "platform/views/Button.h"
#include "platform/views/ChoiceButton.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace lantu {

namespace {

constexpr int kMargin = 8;
constexpr int kButtonHeight = 44;
constexpr int kTitleHeight = 44;

} // namespace

ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate, const QString& cancelButtonTitle,
    const QString& destructiveButtonTitle, const QStringList& otherButtonTitles)
    : m_titleLabel(new Label(this))
    , m_delegate(delegate)
{
    m_titleLabel->setFont(Font::systemFontOfSize(13));
    m_titleLabel->setTextColor(QColor(143, 143, 143));
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setText(title);
    m_titleLabel->setVisible(!title.isEmpty());
    if (!destructiveButtonTitle.isNull())
        m_destructiveButtonIndex = append(destructiveButtonTitle, int(ChoiceButton::Kind::Destructive));
    for (const QString& other : otherButtonTitles)
        append(other, int(ChoiceButton::Kind::Plain));
    if (!cancelButtonTitle.isNull())
        m_cancelButtonIndex = append(cancelButtonTitle, int(ChoiceButton::Kind::Cancel));
    // The sheet stays hidden until showInView parents and sizes it.
    hide();
}

int ActionSheet::append(const QString& title, int kind)
{
    const int index = int(m_buttons.size());
    m_buttons.append(ChoiceButton::make(title, ChoiceButton::Kind(kind), this));
    // The index is captured when the button is added; buttons are only ever appended, so it stays
    // equal to the button's position.
    connect(m_buttons.last(), &Button::clicked, this, [this, index] { clicked(index); });
    return index;
}

QString ActionSheet::title() const
{
    return m_titleLabel->text();
}

int ActionSheet::tag() const
{
    return View::tag(this);
}

void ActionSheet::setTag(int tag)
{
    View::setTag(this, tag);
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    const Button* button = m_buttons.value(index);
    return button ? button->title(Button::State::Normal) : QString();
}

int ActionSheet::firstOtherButtonIndex() const
{
    // With a destructive button at 0 and two others, this gives 1. With only destructive and
    // cancel, first is 1, which is the cancel index, so the result is -1.
    const int first = m_destructiveButtonIndex == 0 ? 1 : 0;
    return first < m_buttons.size() && first != m_cancelButtonIndex ? first : -1;
}

void ActionSheet::showInView(QWidget* view)
{
    // Does nothing after dismissal, while already shown or for a null view.
    if (m_dismissed || isVisible() || !view)
        return;
    QWidget* host = view->window();
    setParent(host);
    setGeometry(host->rect());
    layoutSheet();
    QWidget::show();
    raise();
}

void ActionSheet::clicked(int index)
{
    if (m_dismissed)
        return;
    // If the delegate destroys the sheet during its call, the guard becomes null and nothing more
    // touches the sheet. If the delegate dismisses it instead, the second dismissal returns early.
    QPointer<ActionSheet> self(this);
    if (ActionSheetDelegate* delegate = m_delegate.get())
        delegate->actionSheetClickedButtonAtIndex(this, index);
    if (self)
        dismissWithClickedButtonIndexAnimated(index, true);
}

// The index and the animation flag are ignored: the sheet is removed at once, and m_dismissed
// turns later clicks and repeat calls into no-ops before deleteLater runs.
void ActionSheet::dismissWithClickedButtonIndexAnimated(int, bool)
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    View::removeFromSuperview(this);
    deleteLater();
}

QRect ActionSheet::cancelGroup() const
{
    if (m_cancelButtonIndex < 0)
        return { kMargin, height(), width() - 2 * kMargin, 0 };
    return { kMargin, height() - kMargin - kButtonHeight, width() - 2 * kMargin, kButtonHeight };
}

QRect ActionSheet::mainGroup() const
{
    const int rows = int(m_buttons.size()) - (m_cancelButtonIndex >= 0 ? 1 : 0);
    const int groupHeight = rows * kButtonHeight + (m_titleLabel->isHidden() ? 0 : kTitleHeight);
    const int bottom = cancelGroup().top() - kMargin;
    // For a height of 600 with a cancel button, the cancel group starts at 548 and the main group
    // ends at 540. With a title and two other buttons, the group is 44 + 2 × 44 = 132 high and
    // starts at 408.
    return { kMargin, bottom - groupHeight, width() - 2 * kMargin, groupHeight };
}

void ActionSheet::layoutSheet()
{
    const QRect group = mainGroup();
    int top = group.top();
    if (!m_titleLabel->isHidden()) {
        m_titleLabel->setGeometry(group.left(), top, group.width(), kTitleHeight);
        top += kTitleHeight;
    }
    for (int index = 0; index < m_buttons.size(); ++index) {
        if (index == m_cancelButtonIndex)
            continue;
        m_buttons.at(index)->setGeometry(group.left(), top, group.width(), kButtonHeight);
        top += kButtonHeight;
    }
    if (m_cancelButtonIndex >= 0)
        m_buttons.at(m_cancelButtonIndex)->setGeometry(cancelGroup());
}

void ActionSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSheet();
}

void ActionSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    for (const QRect& group : { mainGroup(), cancelGroup() }) {
        if (group.height() <= 0)
            continue;
        QPainterPath shape;
        shape.addRoundedRect(group, 4, 4);
        painter.fillPath(shape, QColor(248, 248, 248, 245));
    }
    painter.setPen(QColor(200, 200, 200));
    const QRect group = mainGroup();
    // Separators start below the title, or below the first button if there is no title, and repeat
    // every button height up to the group's bottom.
    for (int y = group.top() + (m_titleLabel->isHidden() ? kButtonHeight : kTitleHeight); y < group.bottom();
         y += kButtonHeight)
        painter.drawLine(group.left(), y, group.right(), y);
}

} // namespace lantu
