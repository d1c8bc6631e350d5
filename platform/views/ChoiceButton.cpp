/*
 * Builds a choice button by setting only the normal state's title, colour and font, so the
 * highlighted state falls back to them and differs only in its background.
 */
#include "platform/views/ChoiceButton.h"

#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"

#include <QImage>

namespace lantu {

Button* ChoiceButton::make(const QString& title, Kind kind, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setTitle(title, Button::State::Normal);
    const QColor colour = kind == Kind::Destructive ? QColor(255, 59, 48) : QColor(0, 122, 255);
    button->setTitleColor(colour, Button::State::Normal);
    button->titleLabel()->setFont(kind == Kind::Cancel ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17));
    // An Image without cap insets is scaled to fill whatever rectangle it is drawn into, so one
    // translucent pixel covers the whole background.
    QImage pressed(1, 1, QImage::Format_ARGB32_Premultiplied);
    pressed.fill(QColor(0, 0, 0, 30));
    button->setBackgroundImage(Image(pressed), Button::State::Highlighted);
    return button;
}

} // namespace lantu
