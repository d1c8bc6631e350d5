#pragma once

#include <QString>
#include <QStringList>

namespace lantu {

// The screens on top of the window as the pushed events see them: whether a screen is presented modally over
// the main navigation (and whether that is a navigation of its own), and the kind and order of the screen the
// passenger sees: the top screen of the presented navigation, or else of the main navigation.
struct ScreensOnTop
{
    enum class Kind { Other, Waiting, Conversation, History };

    bool presentsModally = false;
    bool presentedIsNavigation = false;
    Kind kind = Kind::Other;
    // The order of a waiting or conversation screen; empty for any other screen (the history list included).
    QString orderId;

    // A waiting or conversation screen is what the passenger sees.
    bool showsAnOrder() const { return kind == Kind::Waiting || kind == Kind::Conversation; }
    // A navigation of its own, presented over the main one, shows a waiting screen on top.
    bool presentsWaitingNavigation() const { return presentsModally && presentedIsNavigation && kind == Kind::Waiting; }
};

// An alert of the application object: "title", "message", a cancel button, other buttons and a tag, with the
// application object as receiver. closesOpenAlert: an alert already up is closed first, without an answer.
// outlivesSignOut: the alert announces a sign-out that follows it, which leaves it up.
struct AppAlert
{
    QString title;
    QString message;
    QString cancelButtonTitle;
    QStringList otherButtonTitles;
    int tag = 0;
    bool closesOpenAlert = false;
    bool outlivesSignOut = false;
};

// What the pushed events ask of the application object, which knows the screens: what is on top, and
// showing an alert or the new-message banner. Every operation is optional; main thread only.
class PushedEventsDelegate
{
public:
    virtual ~PushedEventsDelegate() = default;

    virtual ScreensOnTop screensOnTop() const { return {}; }
    virtual void showAlert(const AppAlert& alert) { Q_UNUSED(alert) }
    virtual void showStatusBarNoticeCount(const QString& notice, quint32 count)
    {
        Q_UNUSED(notice)
        Q_UNUSED(count)
    }

protected:
    PushedEventsDelegate() = default;
};

} // namespace lantu
