/*
 * Builds a fixed layout of picture, message and retry button in the panel's own coordinates, so
 * the screen only chooses the frame and the retry callback.
 */
#include "foundation/ui/WebErrorPanel.h"

#include "foundation/ui/CnHelperViews.h"
#include "platform/Localization.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace lantu {

namespace {

constexpr double kPanelTextGrey = 0.77734375;
constexpr double kRetryTitleGrey = 0.26171875;

// An opaque grey with the same level in all three channels.
QColor grey(double level)
{
    return QColor::fromRgbF(level, level, level);
}

} // namespace

WebErrorPanel::WebErrorPanel(QWidget* screen, const QRect& frame, std::function<void()> retry)
    : QWidget(screen)
{
    setGeometry(frame);

    auto* picture = new ImageView(Image::named(QStringLiteral("web_view_pic")), this);
    picture->setGeometry(97, 0, 125, 38);

    auto* label = new Label(this);
    label->setGeometry(60, 58, 200, 30);
    label->setFont(Font::systemFontOfSize(18));
    label->setTextColor(grey(kPanelTextGrey));
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(Localization::text("哎呀，网络不给力哦~"));

    auto* button = new Button(this);
    button->setGeometry(115, 108, 90, 30);
    button->setTitle(Localization::text("重新加载"), Button::State::Normal);
    button->setTitleColor(grey(kRetryTitleGrey), Button::State::Normal);
    button->titleLabel()->setFont(Font::systemFontOfSize(16));
    // Both button states stretch their background pictures with the same insets.
    const QMarginsF caps = Image::edgeInsets(0, 6, 0, 6);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("web_view_btn_normal"), caps),
        Button::State::Normal);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("web_view_btn_press"), caps),
        Button::State::Highlighted);
    // With the panel as the context, the connection goes away when the panel is deleted, so retry
    // never runs for a removed panel.
    connect(button, &Button::clicked, this, std::move(retry));
}

} // namespace lantu
