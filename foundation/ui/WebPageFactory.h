#pragma once

#include "foundation/ui/WebPage.h"

#include <QStringList>

#include <memory>

namespace lantu {

// Makes the web pages of the screens. The web engine is a module (liblantu_webengine.so) that the first page
// asked for loads, on a thread of its own, rather than linked into the program: linked, its library pages and the
// OpenGL context it makes when the application object starts (software OpenGL on a machine without a graphics
// driver) cost more memory than the rest of the app before any page opens. The engine needs the global shared
// OpenGL context set from the start; set here just before the module loads, it serves the same. Main thread only.
class WebPageFactory final
{
public:
    // A page in a new view, a child of parent (DeferredWebPage), whose engine page comes once the transition that
    // brings its screen in has finished while the engine has yet to start (the engine's start holds the main
    // thread, and would freeze the transition where it stands), and at once afterwards: one that asks decision
    // before every navigation when given, the engine's plain page otherwise. Without the module, a page where every
    // load fails.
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
