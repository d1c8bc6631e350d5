#pragma once

#include <QString>

namespace lantu {

// What the left side menu tells the home screen: a tapped row by its type, and whether any row is marked
// new (the home screen marks its menu button then). Both optional: a menu reports taps only to a delegate
// that says it takes them.
class HomeLeftViewOperateDelegate
{
public:
    virtual ~HomeLeftViewOperateDelegate() = default;

    virtual bool respondsToClickOperateLeft() const { return false; }
    virtual void clickOperateLeft(const QString& type) { Q_UNUSED(type) }
    virtual void hasLeftMenuUpdate(bool hasUpdate) { Q_UNUSED(hasUpdate) }

protected:
    HomeLeftViewOperateDelegate() = default;
};

} // namespace lantu
