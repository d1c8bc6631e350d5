#pragma once

#include "platform/DelegatePointer.h"

#include <QStringList>
#include <QWidget>

namespace lantu {

class ActionSheet;
class Button;
class Label;

class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    // The user tapped a button; the sheet closes right after this call.
    virtual void actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex)
    {
        Q_UNUSED(actionSheet)
        Q_UNUSED(buttonIndex)
    }
};

// A choice of actions that rises from the bottom of the window: an optional title, a destructive button,
// the other buttons and a cancel button apart at the bottom. Buttons are numbered destructive first, then
// the others in order, then cancel. A tap tells the delegate (held without ownership) and closes the
// sheet; closing it from code tells no one. A closed sheet is deleted.
class ActionSheet : public QWidget
{
    Q_OBJECT
public:
    ActionSheet(const QString& title, ActionSheetDelegate* delegate, const QString& cancelButtonTitle,
        const QString& destructiveButtonTitle, const QStringList& otherButtonTitles);

    QString title() const;
    int tag() const;
    void setTag(int tag);
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    int destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    int firstOtherButtonIndex() const;
    Button* buttonAtIndex(int index) const { return m_buttons.value(index); }

    // Shows the sheet over the window of the view.
    void showInView(QWidget* view);
    void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int append(const QString& title, int kind);
    void clicked(int index);
    void layoutSheet();
    QRect mainGroup() const;
    QRect cancelGroup() const;

    Label* m_titleLabel;
    QList<Button*> m_buttons;
    DelegatePointer<ActionSheetDelegate> m_delegate;
    int m_cancelButtonIndex = -1;
    int m_destructiveButtonIndex = -1;
    bool m_dismissed = false;
};

} // namespace lantu
