#include "foundation/ui/EngineWebPage.h"

#include <QQuickWindow>

namespace {

// The engine's view draws through Qt Quick. With OpenGL it would be the first widget of the run that does, and
// Qt would replace the native window of the window it joins by a new one made for OpenGL, black until drawn;
// making the window ready for OpenGL from its first show instead costs, where OpenGL runs in software, some
// 80 MB and most of a second of the start. In software the view draws into the window's own surface, as every
// other widget. Set once, before the engine's first view.
void drawPagesInSoftware()
{
    static const bool set = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(set);
}

} // namespace

// The one entry of the web engine module, looked up by name when the first web page opens.
extern "C" Q_DECL_EXPORT lantu::WebPage* lantu_create_web_page(
    QWidget* parent, const lantu::WebPage::Decision* decision)
{
    drawPagesInSoftware();
    return new lantu::EngineWebPage(parent, decision ? *decision : lantu::WebPage::Decision());
}
