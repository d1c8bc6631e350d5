#include "foundation/ui/WebPageFactory.h"

#include "foundation/WebLinkRule.h"
#include "foundation/ui/DeferredWebPage.h"
#include "foundation/ui/UnavailableWebPage.h"
#include "platform/AppPaths.h"
#include "platform/Logging.h"
#include "platform/views/Application.h"

#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>

#include <future>

QT_BEGIN_NAMESPACE
// Qt Gui's own setter of the context that QOpenGLContext::globalShareContext() returns; the web engine
// declares it the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace lantu {

namespace {

using CreateFunction = WebPage* (*)(QWidget* parent, const WebPage::Decision* decision);

const QString kModuleFile = QStringLiteral("liblantu_webengine.so");
const char kCreateSymbol[] = "lantu_create_web_page";

QOpenGLContext* ownShareContext = nullptr;
// Whether the run's first engine page has been made: the engine has started with it.
bool engineStarted = false;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == ownShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

// The engine reads the global shared context when it starts and cannot start without one. Its pages are drawn
// in software (WebEngineModule), which asks nothing of OpenGL: a context never created serves, as one that
// fails to create does where OpenGL is missing (offscreen), and no OpenGL driver is loaded for the pages (on a
// machine without a graphics driver, Mesa's software one with LLVM: tens of MB, and a tenth of a second or more
// of the first page). Starting, the engine also asks whether OpenGL may run on a thread of its own, which Qt
// answers by trying a throwaway context of the driver, loading it all the same; with nothing drawn through
// OpenGL the answer changes nothing, so that check is skipped.
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    qt_gl_set_global_share_context(ownShareContext);
    qAddPostRoutine(deleteShareContext);
}

CreateFunction loadModule()
{
    for (const QString& candidate : WebPageFactory::moduleCandidates()) {
        if (!QFileInfo::exists(candidate))
            continue;
        QLibrary module(candidate);
        // The engine cannot be unloaded once started.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        if (auto create = reinterpret_cast<CreateFunction>(module.resolve(kCreateSymbol)))
            return create;
        qCWarning(lcApplication).noquote() << "the web engine module did not load:" << module.errorString();
    }
    qCWarning(lcApplication) << "no web engine module: web pages cannot open";
    return nullptr;
}

// Mapping and linking the engine's libraries (the engine's core alone is 150 MB) takes tens of milliseconds, which a
// program linked with the engine spends before its window shows. On a thread of its own from the first page's ask,
// the load is over by the time that page's screen has come in, and holds the main thread not at all meanwhile.
// The engine's library reads the shared context as it loads, so the context is set before, on the main thread.
std::shared_future<CreateFunction> moduleLoad()
{
    static const std::shared_future<CreateFunction> load = [] {
        ensureShareContext();
        return std::async(std::launch::async, loadModule).share();
    }();
    return load;
}

} // namespace

QStringList WebPageFactory::moduleCandidates()
{
    return AppPaths::moduleCandidates(kModuleFile, QStringLiteral(LANTU_WEBENGINE_MODULE));
}

// Only the engine's start holds the main thread long enough to stop a transition where it stands. A page of the
// engine once it runs is made in a moment, and its load is better on its way while its screen comes in.
std::unique_ptr<WebPage> WebPageFactory::create(QWidget* parent, const WebPage::Decision& decision)
{
    const auto making = engineStarted ? DeferredWebPage::Making::AtOnce : DeferredWebPage::Making::AfterTransitions;
    return std::make_unique<DeferredWebPage>(parent, making, [decision, module = moduleLoad()](QWidget* view) {
        const CreateFunction createFunction = module.get();
        engineStarted = true;
        if (!createFunction)
            return std::unique_ptr<WebPage>(std::make_unique<UnavailableWebPage>(view));
        return std::unique_ptr<WebPage>(createFunction(view, decision ? &decision : nullptr));
    });
}

bool WebPageFactory::followLink(const QUrl& url)
{
    const WebLinkRule::Decision decision = WebLinkRule::decisionFor(url);
    Application* application = Application::sharedApplication();
    if (decision == WebLinkRule::Decision::OpenOutside && application)
        application->openURL(url);
    return decision == WebLinkRule::Decision::Load;
}

} // namespace lantu
