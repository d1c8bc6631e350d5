#pragma once

#include <QString>

namespace lantu {

// What the right side menu tells the home screen: a tapped row by its type, and whether the menu shows
// anything new (the home screen marks its menu button then). Both optional.
class HomeRightViewOperateDelegate
{
public:
    virtual ~HomeRightViewOperateDelegate() = default;

    virtual void clickOperateRight(const QString& type) { Q_UNUSED(type) }
    virtual void hasRightMenuUpdate(bool hasUpdate) { Q_UNUSED(hasUpdate) }

protected:
    HomeRightViewOperateDelegate() = default;
};

} // namespace lantu
