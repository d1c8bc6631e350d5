#pragma once

#include <QString>

namespace lantu {

// What the right side menu tells the home screen: a tapped row by its type, and whether the menu shows
// anything new (the home screen marks its menu button then). Both optional: a menu reports taps only to a
// delegate that says it takes them.
class HomeRightViewOperateDelegate
{
public:
    virtual ~HomeRightViewOperateDelegate() = default;

    virtual bool respondsToClickOperateRight() const { return false; }
    virtual void clickOperateRight(const QString& type) { Q_UNUSED(type) }
    virtual void hasRightMenuUpdate(bool hasUpdate) { Q_UNUSED(hasUpdate) }

protected:
    HomeRightViewOperateDelegate() = default;
};

} // namespace lantu
