/*
 * Static helpers that give any QWidget phone-view behaviour. A tag is stored as a dynamic
 * property, alpha is an opacity graphics effect that exists only below 1, and there are a
 * depth-first search by tag and a way to detach a widget from its parent.
 */
#include "platform/views/View.h"

#include <QGraphicsOpacityEffect>
#include <QVariant>
#include <QWidget>

namespace lantu {

namespace {

const char* const kTagProperty = "viewTag";

} // namespace

void View::setTag(QWidget* view, int tag)
{
    view->setProperty(kTagProperty, tag);
}

int View::tag(const QWidget* view)
{
    // An unset property yields an invalid QVariant, whose toInt() is 0, which is why untagged
    // views read as tag 0.
    return view->property(kTagProperty).toInt();
}

QWidget* View::viewWithTag(QWidget* view, int tag)
{
    if (!view)
        return nullptr;
    if (View::tag(view) == tag)
        return view;
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (QWidget* found = viewWithTag(child, tag))
            return found;
    }
    return nullptr;
}

void View::setAlpha(QWidget* view, double alpha)
{
    // Out-of-range values are clamped first, so 1.5 counts as 1 and removes the effect, and -0.2
    // becomes 0.
    alpha = qBound(0.0, alpha, 1.0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // At full opacity the effect is dropped entirely, so alpha() falls back to 1.0 and the view
    // paints without an effect.
    if (alpha >= 1.0) {
        if (effect)
            view->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

double View::alpha(const QWidget* view)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void View::removeFromSuperview(QWidget* view)
{
    view->hide();
    view->setParent(nullptr);
}

} // namespace lantu
