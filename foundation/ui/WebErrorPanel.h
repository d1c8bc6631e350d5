#pragma once

#include <QWidget>

#include <functional>

namespace lantu {

// The panel a web page screen shows in place of a page that failed to load: a picture, "哎呀，网络不给力哦~"
// and a "重新加载" button that calls back. A child of the screen, which places and removes it; main thread.
class WebErrorPanel final : public QWidget
{
    Q_OBJECT
public:
    WebErrorPanel(QWidget* screen, const QRect& frame, std::function<void()> retry);
    Q_DISABLE_COPY_MOVE(WebErrorPanel)
};

} // namespace lantu
