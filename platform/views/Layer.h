#pragma once

#include "platform/views/Animation.h"
#include "platform/views/Transition.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <map>
#include <optional>

class QWidget;

namespace lantu {

// The animations attached to one view, by key. A transition added to a view animates whatever changes in
// the view right after it was added (the screens shown, a bar hidden): the view's picture at that moment
// is kept, the new picture is taken once the change is done, and the two move over each other for the
// transition's duration. A transition is removed when it completes; a new one ends the one running.
// The layer belongs to its view.
class Layer final : public QObject
{
    Q_OBJECT
public:
    static Layer* of(QWidget* view);
    // The layer of the widget or of the nearest of its parents that runs a transition, which moves pictures over
    // the widget; none when nothing moves there.
    static Layer* transitionOver(const QWidget* widget);

    void addAnimation(const Transition& transition, const QString& key);
    void removeAnimationForKey(const QString& key);
    void removeAllAnimations();
    std::optional<Transition> animationForKey(const QString& key) const;
    QStringList animationKeys() const;

Q_SIGNALS:
    // No transition runs on the view any more: the last one completed, or was removed with none after it. One that
    // a new transition ends does not tell it, as the view's change goes on with the new one.
    void transitionFinished();

private:
    struct Running
    {
        Transition transition;
        QPointer<QWidget> overlay;
        Scheduler::Handle capture = 0;
        Animation animation;
    };

    explicit Layer(QWidget* view);
    void start(const QString& key);
    void finish(const QString& key);
    void end(Running& running);
    void endAll();

    QWidget* m_view;
    std::map<QString, Running> m_animations;
};

} // namespace lantu
