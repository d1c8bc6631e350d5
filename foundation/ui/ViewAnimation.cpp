/*
 * Keeps per-view values in one QVariantMap stored as a dynamic property of the QObject. Each
 * setter reads the whole map, changes one key and writes the map back, and each getter reads one
 * key from a copy of it.
 */
#include "foundation/ui/ViewAnimation.h"

#include <QObject>
#include <QVariantMap>

namespace lantu {

namespace {

// All attached values sit in one map, so that removing them leaves the view's other properties alone.
const char* const kAssociatedObjects = "associatedObjects";
const QString kIsAnimationKey = QStringLiteral("isAnimationKey");
const QString kLastClickTimeKey = QStringLiteral("lastClickTimeKey");
const QString kCustomTagKey = QStringLiteral("customTagKey");

} // namespace

QVariant ViewAnimation::value(const QObject* view, const QString& key)
{
    // A missing map or key yields an invalid QVariant, which reads as false, an invalid date or no
    // tag.
    return view->property(kAssociatedObjects).toMap().value(key);
}

void ViewAnimation::setValue(QObject* view, const QString& key, const QVariant& value)
{
    QVariantMap values = view->property(kAssociatedObjects).toMap();
    // An invalid value removes its key, so setting an empty tag clears it.
    if (value.isValid())
        values.insert(key, value);
    else
        values.remove(key);
    view->setProperty(kAssociatedObjects, values);
}

bool ViewAnimation::isAnimation(const QObject* view)
{
    return value(view, kIsAnimationKey).toBool();
}

void ViewAnimation::setIsAnimation(QObject* view, bool animating)
{
    setValue(view, kIsAnimationKey, animating);
}

QDateTime ViewAnimation::dateLastClick(const QObject* view)
{
    return value(view, kLastClickTimeKey).toDateTime();
}

void ViewAnimation::setDateLastClick(QObject* view, const QDateTime& date)
{
    // An invalid date becomes an invalid QVariant, which removes the key.
    setValue(view, kLastClickTimeKey, date.isValid() ? QVariant(date) : QVariant());
}

QVariant ViewAnimation::customTag(const QObject* view)
{
    return value(view, kCustomTagKey);
}

void ViewAnimation::setCustomTag(QObject* view, const QVariant& tag)
{
    setValue(view, kCustomTagKey, tag);
}

void ViewAnimation::removeAssociatedObjects(QObject* view)
{
    view->setProperty(kAssociatedObjects, QVariant());
}

} // namespace lantu
