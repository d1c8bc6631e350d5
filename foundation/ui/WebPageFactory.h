#pragma once

#include "foundation/ui/WebPage.h"

#include <QStringList>

#include <memory>

namespace lantu {

// Makes the web pages of the screens. The web engine is a module (liblantu_webengine.so) loaded with the
// first page rather than linked into the program: linked, its library pages and the OpenGL context it makes
// when the application object starts (software OpenGL on a machine without a graphics driver) cost more
// memory than the rest of the app before any page opens. The engine needs the global shared OpenGL context set
// from the start; set here just before the module loads, it serves the same. Main thread only.
class WebPageFactory final
{
public:
    // How long after its screen asked for it the run's first engine page is made: the longest transition that
    // brings a screen in, and a frame to draw its end. The engine's start holds the main thread, and would freeze
    // the transition where it stands.
    static const qint64 kEngineDelayMs;

    // A page in a new view, a child of parent (DeferredWebPage), whose engine page comes kEngineDelayMs later
    // while the engine has yet to start, and at once afterwards: one that asks decision before every navigation
    // when given, the engine's plain page otherwise. Without the module, a page where every load fails.
    static std::unique_ptr<WebPage> create(QWidget* parent, const WebPage::Decision& decision = {});
    // The navigation of the app's web pages, by WebLinkRule: true when a page may load the link; an App Store
    // link goes to the desktop's opener instead, as every page the app opens outside (a failure is told), and
    // nothing else leaves the page.
    static bool followLink(const QUrl& url);

    // Where the module is looked for, in order: beside the program, in the installed library folder, and
    // where this build put it.
    static QStringList moduleCandidates();

private:
    WebPageFactory() = delete;
};

} // namespace lantu
