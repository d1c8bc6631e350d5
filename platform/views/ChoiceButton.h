#pragma once

class QString;
class QWidget;

namespace lantu {

class Button;

// A flat text button of an alert or an action sheet: blue text (bold for cancel, red for destructive) that
// greys its background while pressed.
class ChoiceButton final
{
public:
    enum class Kind { Plain, Cancel, Destructive };

    static Button* make(const QString& title, Kind kind, QWidget* parent);

private:
    ChoiceButton() = delete;
};

} // namespace lantu
