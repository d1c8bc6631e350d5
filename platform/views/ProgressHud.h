#pragma once

#include "platform/views/Animation.h"

#include <QWidget>

namespace lantu {

class ActivityIndicatorView;
class Label;

// Work in progress over a view: an overlay as large as the view that takes its taps, with a dark rounded
// box in the middle holding a spinner and an optional text. The view owns its HUDs; a hidden HUD is taken
// out of the view (after its fade when animated) and deleted.
class ProgressHud : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 300;

    explicit ProgressHud(QWidget* view);

    static ProgressHud* showHUDAddedToAnimated(QWidget* view, bool animated);
    // Hides the HUD added last to the view; false when the view has none.
    static bool hideHUDForViewAnimated(QWidget* view, bool animated);
    static int hideAllHUDsForViewAnimated(QWidget* view, bool animated);
    // The HUD added last to the view that is not being hidden, or nothing.
    static ProgressHud* HUDForView(QWidget* view);

    QString labelText() const;
    void setLabelText(const QString& text);
    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    bool isHiding() const { return m_hiding; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF boxRect() const;
    void layoutBox();
    void remove();

    ActivityIndicatorView* m_indicator;
    Label* m_label;
    Animation m_fade;
    bool m_hiding = false;
};

} // namespace lantu
