/*
 * Computes the search panel's first frame and runs its two slides. slideIn moves the panel from
 * its current x to 0 and then focuses the keyword field. slideOut drops the focus at once, moves
 * the panel to its host's right edge and then calls done. Both hold the panel through a QPointer,
 * so their end steps skip a panel already deleted.
 */
#include "ride/SearchPanelSlide.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/Screen.h"
#include "ride/CnSearchView.h"

#include <QPointer>

namespace lantu {

QRect SearchPanelSlide::startFrame()
{
    const bool fullScreen = CnHelper::getDeviceSystemVersion() >= 7;
    const QRect screen = fullScreen ? Screen::bounds() : Screen::applicationFrame();
    // For a 320 by 568 screen on system version 7 or later this gives x 320, y 0, 320 by 568.
    // Earlier versions start 20 lower and take the application frame's size.
    return QRect(screen.width(), fullScreen ? 0 : 20, screen.width(), screen.height());
}

Animation SearchPanelSlide::slideIn(CnSearchView* panel)
{
    const QPointer<CnSearchView> shown = panel;
    const int fromX = panel->x();
    return Animation::run(
        panel, kSlideMs, QEasingCurve::InOutQuad,
        [shown, fromX](qreal progress) { shown->move(qRound(fromX * (1 - progress)), shown->y()); },
        [shown] {
            if (shown && shown->ctfKey())
                shown->ctfKey()->setFocus();
        });
}

Animation SearchPanelSlide::slideOut(CnSearchView* panel, std::function<void()> done)
{
    if (panel->ctfKey())
        panel->ctfKey()->clearFocus();
    const QPointer<CnSearchView> leaving = panel;
    const int fromX = panel->x();
    const int toX = panel->parentWidget() ? panel->parentWidget()->width() : Screen::bounds().width();
    return Animation::run(
        panel, kSlideMs, QEasingCurve::InOutQuad,
        [leaving, fromX, toX](
            qreal progress) { leaving->move(qRound(fromX + (toX - fromX) * progress), leaving->y()); },
        [leaving, done = std::move(done)] {
            if (leaving && done)
                done();
        });
}

} // namespace lantu
