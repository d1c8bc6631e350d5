/*
 * Two helpers over ProgressHud: one shows a HUD and sets its text, the other looks for a HUD among
 * a view's direct children.
 */
#include "foundation/ui/ProgressHudAdditions.h"

#include "platform/views/ProgressHud.h"

namespace lantu {

ProgressHud* ProgressHudAdditions::showHUDAddedToWithTextAnimated(QWidget* view, const QString& text, bool animated)
{
    if (!view)
        return nullptr;
    ProgressHud* hud = ProgressHud::showHUDAddedToAnimated(view, animated);
    hud->setLabelText(text);
    return hud;
}

bool ProgressHudAdditions::HUDisShowing(const QWidget* view)
{
    return view && view->findChild<ProgressHud*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace lantu
