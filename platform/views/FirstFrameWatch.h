#pragma once

#include <QObject>

#include <functional>

namespace lantu {

// Tells once when the key window's first frame is out: after the first exposure of its surface has been
// handled (the window paints while handling it). Installed on the whole application before the window
// exists, since a launch may turn the event loop while the window shows (the keychain's reads wait in one),
// so the exposure can come before the launch returns. Stops watching once it told. Main thread only.
class FirstFrameWatch final : public QObject
{
    Q_OBJECT
public:
    FirstFrameWatch(std::function<void()> framed, QObject* parent);
    ~FirstFrameWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_framed;
    bool m_exposed = false;
};

} // namespace lantu
