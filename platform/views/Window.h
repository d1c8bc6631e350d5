#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace lantu {

class ViewController;

// The phone-sized top-level widget that shows the app: the screen's size in points (320 by 480, or 568
// for the tall layout), with a root screen filling it. Windows are listed in the order they were made.
// The window shows its root and deletes it when the window goes; a replaced root is handed back hidden and
// without a parent, to whoever keeps it.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    ViewController* rootViewController() const;
    void setRootViewController(ViewController* controller);
    void makeKeyAndVisible();

    static QList<Window*> windows();
    // The window made key last that still exists, else the first window.
    static Window* keyWindow();

Q_SIGNALS:
    // At the start of the window's destruction, before it hides: whoever follows its events lets go.
    void destroying();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ViewController> m_root;
};

} // namespace lantu
