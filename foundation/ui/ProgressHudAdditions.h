#pragma once

#include <QString>

class QWidget;

namespace lantu {

class ProgressHud;

// The two HUD operations every screen uses: show a HUD with a text in one call, and tell whether a HUD
// is up in a view (which keeps a screen from being left while work is in progress). Hide a HUD with
// ProgressHud::hideHUDForViewAnimated.
class ProgressHudAdditions final
{
public:
    // The HUD shown, or nothing without a view.
    static ProgressHud* showHUDAddedToWithTextAnimated(QWidget* view, const QString& text, bool animated);
    // Only the view's direct children count.
    static bool HUDisShowing(const QWidget* view);

private:
    ProgressHudAdditions() = delete;
};

} // namespace lantu
