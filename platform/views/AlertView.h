#pragma once

#include "platform/DelegatePointer.h"

#include <QStringList>
#include <QWidget>

namespace lantu {

class AlertView;
class Button;
class Label;

class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    // The user tapped a button; the alert closes right after this call.
    virtual void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
    {
        Q_UNUSED(alertView)
        Q_UNUSED(buttonIndex)
    }
};

// A message that needs an answer: a title, a message and buttons in a box over the app's last window,
// which dims behind it. Buttons are numbered in the order given: the cancel button first when there is
// one, then the others. A tap tells the delegate (held without ownership) and closes the alert; closing it
// from code tells no one. A closed alert is deleted.
class AlertView : public QWidget
{
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
        const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});

    QString title() const;
    QString message() const;
    void setMessage(const QString& message);
    int tag() const;
    void setTag(int tag);
    AlertViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlertViewDelegate* delegate) { m_delegate = delegate; }

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    int firstOtherButtonIndex() const;
    Button* buttonAtIndex(int index) const { return m_buttons.value(index); }

    // Shows the alert over the app's last window (or as a window of its own when there is none).
    void show();
    // Closes the alert without telling the delegate; -1 names no button.
    void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);

    // Alerts on screen now, oldest first.
    static QList<AlertView*> visibleAlerts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clicked(int index);
    void layoutBox();
    QRect boxRect() const;

    Label* m_titleLabel;
    Label* m_messageLabel;
    QList<Button*> m_buttons;
    DelegatePointer<AlertViewDelegate> m_delegate;
    int m_cancelButtonIndex = -1;
    bool m_dismissed = false;
};

} // namespace lantu
