#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace lantu {

class Button;
class CnTextField;
class Label;
class ViewController;

// The pieces that the number, password and code screens share: their green action button, fields and
// labels, the frozen-account alert and the queued toast. Class operations only; main thread.
class OlderSignInLooks final
{
public:
    // A green button ("butten gree-on" / "butten gree-down") with a white bold title.
    static Button* greenButton(QWidget* parent, const QRect& frame, const QString& title);
    static CnTextField* field(QWidget* parent, const QRect& frame, const QString& placeholder);
    static Label* label(QWidget* parent, const QRect& frame, qreal fontSize, const QString& text);
    // "提示" / "您的账号已被冻结，禁止登录" / "确定"; nothing happens when it is closed.
    static void showFrozenAlert();

private:
    OlderSignInLooks() = delete;
};

} // namespace lantu
