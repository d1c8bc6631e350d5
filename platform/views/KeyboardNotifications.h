#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

namespace lantu {

// The phone's keyboard notifications on the desktop, which types on its own keyboard and shows none on the
// screen: when a text field (any QLineEdit) takes the focus while none had it, the phone's keyboard would
// slide up, so "will show" is posted at once and "did show" once the slide's 0.25 seconds are over, each with
// the keyboard's final frame and the slide's duration; when the focus leaves the text fields (to another
// widget, or with the window), "will hide" and "did hide" follow the same way. The keyboard these report has
// no height (its frame is the empty strip at the screen's bottom edge, frameEnd()): the screens run their
// keyboard code as on the phone, and nothing rises for a keyboard nobody sees. Moving from one text field to
// another keeps the keyboard up and posts nothing. Typing into a text field posts "text did change". The
// object of every notification is the text field, but for the keyboard that goes with a field being destroyed
// (the focus leaves a field in QWidget's destructor, when it is a text field no more): its "will hide" and "did
// hide" name no object. The Application makes one for the run; main thread only.
class KeyboardNotifications final : public QObject
{
    Q_OBJECT

public:
    static inline const QString kWillShowNotification = QStringLiteral("KeyboardWillShow");
    static inline const QString kDidShowNotification = QStringLiteral("KeyboardDidShow");
    static inline const QString kWillHideNotification = QStringLiteral("KeyboardWillHide");
    static inline const QString kDidHideNotification = QStringLiteral("KeyboardDidHide");
    static inline const QString kTextDidChangeNotification = QStringLiteral("TextFieldTextDidChange");
    // The keyboard's frame at the end of the slide (a QRect in screen points) and the slide's length in
    // seconds (a double).
    static inline const QString kFrameEndKey = QStringLiteral("KeyboardFrameEnd");
    static inline const QString kAnimationDurationKey = QStringLiteral("KeyboardAnimationDuration");
    static constexpr int kKeyboardHeight = 0;
    static constexpr qint64 kSlideMs = 250;

    // The keyboard's frame at the end of its slide on the current screen.
    static QRect frameEnd();

    explicit KeyboardNotifications(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(KeyboardNotifications)

private:
    void focusChanged(QWidget* old, QWidget* now);
    void follow(QLineEdit* field);
    void post(const QString& will, const QString& did, QObject* field);

    // Held as a plain object: the focus may leave the field while it is being destroyed.
    QPointer<QObject> m_field;
    Scheduler::Handle m_did = 0;
};

} // namespace lantu
