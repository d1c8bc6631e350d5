/*
 * Turns application focus changes into keyboard notifications. focusChanged compares whether a
 * text field had the focus with whether one has it now. follow moves the text-change hook to the
 * new field, and post sends the "will" notification at once and schedules the "did" one after the
 * slide. Only one "did" is pending at a time, because each post cancels the previous one.
 */
#include "platform/views/KeyboardNotifications.h"

#include "platform/NotificationCenter.h"
#include "platform/views/Screen.h"

#include <QApplication>
#include <QLineEdit>

namespace lantu {

KeyboardNotifications::KeyboardNotifications(QObject* parent)
    : QObject(parent)
{
    // Without widgets (a program of the core libraries) no text field can take the focus.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &KeyboardNotifications::focusChanged);
}

void KeyboardNotifications::focusChanged(QWidget*, QWidget* now)
{
    auto* field = qobject_cast<QLineEdit*>(now);
    // This is read before follow() replaces m_field.
    const bool wasUp = !m_field.isNull();
    // Nothing for a field whose destructor takes the focus away (QWidget's, after its text-field part is gone).
    QLineEdit* leaving = qobject_cast<QLineEdit*>(m_field.data());
    follow(field);
    if (field && !wasUp)
        post(kWillShowNotification, kDidShowNotification, field);
    else if (!field && wasUp)
        post(kWillHideNotification, kDidHideNotification, leaving);
}

void KeyboardNotifications::follow(QLineEdit* field)
{
    // Dropping the old field's connection keeps typing in it from posting text changes once it has
    // lost the focus.
    if (m_field)
        disconnect(m_field.data(), nullptr, this, nullptr);
    m_field = field;
    if (!field)
        return;
    connect(field, &QLineEdit::textEdited, this,
        [field] { NotificationCenter::defaultCenter()->postNotificationName(kTextDidChangeNotification, field); });
}

QRect KeyboardNotifications::frameEnd()
{
    const QRect screen = Screen::bounds();
    return { 0, screen.height() - kKeyboardHeight, screen.width(), kKeyboardHeight };
}

void KeyboardNotifications::post(const QString& will, const QString& did, QObject* field)
{
    const QVariantMap info {
        { kFrameEndKey, frameEnd() },
        { kAnimationDurationKey, double(kSlideMs) / 1000.0 },
    };
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_did);
    NotificationCenter::defaultCenter()->postNotificationName(will, field, info);
    // The delayed "did" holds a guarded pointer, so a field destroyed during the slide is posted
    // with a null object.
    QPointer<QObject> object = field;
    m_did = scheduler->singleShot(kSlideMs, this,
        [did, object, info] { NotificationCenter::defaultCenter()->postNotificationName(did, object, info); });
}

} // namespace lantu
