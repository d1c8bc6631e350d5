#pragma once

#include <QDateTime>
#include <QVariant>

class QObject;

namespace lantu {

// Values any view can carry for the screens that animate or debounce it: whether it is being animated,
// when it was last tapped, and a free tag value. They stay with the view until replaced or removed.
class ViewAnimation final
{
public:
    static bool isAnimation(const QObject* view);
    static void setIsAnimation(QObject* view, bool animating);
    static QDateTime dateLastClick(const QObject* view);
    static void setDateLastClick(QObject* view, const QDateTime& date);
    static QVariant customTag(const QObject* view);
    static void setCustomTag(QObject* view, const QVariant& tag);
    // Removes every value attached to the view.
    static void removeAssociatedObjects(QObject* view);

private:
    ViewAnimation() = delete;
    static QVariant value(const QObject* view, const QString& key);
    static void setValue(QObject* view, const QString& key, const QVariant& value);
};

} // namespace lantu
