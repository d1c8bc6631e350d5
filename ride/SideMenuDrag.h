#pragma once

#include <QPointF>

namespace lantu {

// Where the home screen's side-menu container stands: the x of the sliding content view, which menu is
// marked as showing, and which menu view is visible under the content.
struct SideMenuState
{
    double x = 0;
    bool showingLeftView = false;
    bool showingRightView = false;
    bool leftVisible = false;
    bool rightVisible = false;
};

// The rules of a one-finger drag of the home content while a side menu is open: the content follows the
// finger damped to 0.8, steps that would carry it past a menu's width are ignored, the menu under the
// content follows the side it moves to, and on release the direction of the last movement and the distance
// decide whether it settles open or closed. The screen owns one per container and feeds it the drag's
// events; it keeps the direction and velocity between events. Main thread only.
class SideMenuDrag final
{
public:
    static constexpr double kMenuWidth = 198.4;
    static constexpr double kDamping = 0.8;
    // Without a menu marked showing, a release opens one only beyond a third of the menu's width.
    static constexpr double kSettleDistance = kMenuWidth / 3;

    enum Direction { Left = 0, Right = 1 };

    // What a release asks of the container.
    enum class Release {
        SlideBackLeftOpen, // back to the left-open position
        SlideBackRightOpen, // back to the right-open position
        ShowLeft, // open the left menu
        ShowRight, // open the right menu
        ShowRoot, // close the menu that is open
        SlideClosed, // slide back to 0 with nothing marked showing
    };

    SideMenuDrag() = default;

    // The start of a drag; answers whether the translation goes back to zero afterwards.
    bool began(const SideMenuState& state, const QPointF& velocity);
    // One movement by the translation t since the last accepted step, at the velocity; moves the state and
    // answers whether the step was taken (the translation then goes back to zero).
    bool changed(SideMenuState& state, double translation, const QPointF& velocity);
    Release ended(const SideMenuState& state) const;

    int panDirection() const { return m_panDirection; }
    QPointF panVelocity() const { return m_panVelocity; }

private:
    void followVelocity(const QPointF& velocity);

    QPointF m_panVelocity;
    int m_panDirection = Left;
};

} // namespace lantu
