/*
 * Tracks a drag of the home content over the side menus. began resets the velocity and takes the
 * first direction. Each call to changed flips that direction when the velocity reverses, then
 * moves the state. ended reads the kept direction and the state's x to choose a release.
 */
#include "ride/SideMenuDrag.h"

#include <cmath>

namespace lantu {

bool SideMenuDrag::began(const SideMenuState& state, const QPointF& velocity)
{
    m_panVelocity = QPointF();
    // A zero x velocity counts as leftward.
    m_panDirection = velocity.x() > 0 ? Right : Left;
    if (state.showingRightView)
        return velocity.x() > 0;
    if (state.showingLeftView)
        return velocity.x() <= 0;
    return true;
}

void SideMenuDrag::followVelocity(const QPointF& velocity)
{
    // A negative dot product means the movement reversed, so the direction flips. The first step
    // after began sees a zero kept velocity and never flips.
    const double product = velocity.x() * m_panVelocity.x() + velocity.y() * m_panVelocity.y();
    if (product < 0)
        m_panDirection = m_panDirection == Left ? Right : Left;
    m_panVelocity = velocity;
}

bool SideMenuDrag::changed(SideMenuState& state, double translation, const QPointF& velocity)
{
    followVelocity(velocity);
    // The bounds test uses the undamped translation, but x moves by 0.8 of it: from x 0, a step of
    // 50 tests 50 and moves x to 40.
    const double target = state.x + translation;
    if (state.showingRightView) {
        if (std::abs(target) > kMenuWidth || target > 0)
            return false;
        state.x += kDamping * translation;
        if (state.x >= 0 && state.rightVisible) {
            state.showingRightView = false;
            state.rightVisible = false;
        }
        return true;
    }
    if (state.showingLeftView) {
        if (target > kMenuWidth || target < 0)
            return false;
        state.x += kDamping * translation;
        if (state.x <= 0 && state.leftVisible) {
            state.showingLeftView = false;
            state.leftVisible = false;
        }
        return true;
    }
    if (std::abs(target) > kMenuWidth)
        return false;
    const bool leftWasVisible = state.leftVisible;
    state.x += kDamping * translation;
    if (state.x >= 0 && !state.leftVisible) {
        if (state.rightVisible) {
            state.rightVisible = false;
            state.showingRightView = false;
        }
        state.leftVisible = true;
    }
    // Landing exactly on 0 after the left menu was visible hands the space to the right menu.
    if ((state.x < 0 || (state.x == 0 && leftWasVisible)) && !state.rightVisible) {
        if (state.leftVisible) {
            state.leftVisible = false;
            state.showingLeftView = false;
        }
        state.rightVisible = true;
    }
    return true;
}

SideMenuDrag::Release SideMenuDrag::ended(const SideMenuState& state) const
{
    if (state.showingRightView) {
        return m_panDirection == Left && state.rightVisible && !state.leftVisible ? Release::SlideBackRightOpen
                                                                                  : Release::ShowRoot;
    }
    if (state.showingLeftView) {
        return m_panDirection == Right && state.leftVisible && !state.rightVisible ? Release::SlideBackLeftOpen
                                                                                   : Release::ShowRoot;
    }
    const double distance = std::abs(state.x);
    // kSettleDistance is about 66.1. A rightward release at x 80 with the left menu visible opens
    // that menu; the same release at x 50 slides closed.
    if (m_panDirection == Right && state.leftVisible && !state.rightVisible && distance > kSettleDistance)
        return Release::ShowLeft;
    if (m_panDirection == Left && state.rightVisible && !state.leftVisible && distance > kSettleDistance)
        return Release::ShowRight;
    return Release::SlideClosed;
}

} // namespace lantu
