/*
 * Builds the widgets the number, password and code screens share, each parented to the given
 * widget so that widget's tree owns it. It also shows the frozen-account alert with the text from
 * OlderSignInRules.
 */
#include "promo/OlderSignInLooks.h"

#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "platform/Localization.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "promo/OlderSignInRules.h"

namespace lantu {

Button* OlderSignInLooks::greenButton(QWidget* parent, const QRect& frame, const QString& title)
{
    // The normal and pressed images use the same 15-point left and right insets, so both are
    // stretched alike to the frame.
    const QMarginsF caps = Image::edgeInsets(0, 15, 0, 15);
    auto* button = new Button(parent);
    button->setGeometry(frame);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("butten gree-on"), caps),
        Button::State::Normal);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("butten gree-down"), caps),
        Button::State::Highlighted);
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(18));
    button->setTitleColor(Qt::white, Button::State::Normal);
    button->setTitle(title, Button::State::Normal);
    return button;
}

CnTextField* OlderSignInLooks::field(QWidget* parent, const QRect& frame, const QString& placeholder)
{
    // Only the font and placeholder are set; each screen chooses its own echo mode and input
    // hints.
    auto* field = new CnTextField(frame, parent);
    field->setFont(Font::systemFontOfSize(16));
    field->setPlaceholderText(placeholder);
    return field;
}

Label* OlderSignInLooks::label(QWidget* parent, const QRect& frame, qreal fontSize, const QString& text)
{
    auto* label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Font::systemFontOfSize(fontSize));
    // Every label uses this grey; only the font size and text vary.
    label->setTextColor(QColor(80, 80, 80));
    label->setText(text);
    return label;
}

void OlderSignInLooks::showFrozenAlert()
{
    (new AlertView(Localization::text("提示"), OlderSignInRules::frozenText(), nullptr, Localization::text("确定")))
        ->show();
}

} // namespace lantu
