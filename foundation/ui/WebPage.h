#pragma once

#include <QUrl>
#include <QVariant>

#include <functional>

class QColor;
class QWidget;

namespace lantu {

// One web page in its view, as the web page screens use it. The web engine behind it is a module of its own
// that the first page loads (WebPageFactory), so a run that opens no page never maps the engine nor makes an
// OpenGL context. The page and its view belong to the screen that asked for them; main thread only.
//
// Pure interface without a meta-object: the module implements it with the web engine, the app implements it
// when the module is missing.
class WebPage
{
public:
    enum class LoadStatus { Started, Succeeded, Failed, Stopped };
    // Asked before every navigation (a frame's too) whether it may load.
    using Decision = std::function<bool(const QUrl& url, bool isMainFrame)>;
    using LoadingChanged = std::function<void(LoadStatus status, const QUrl& url)>;
    using ScriptResult = std::function<void(const QVariant& result)>;

    WebPage() = default;
    virtual ~WebPage() = default;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // The view: a child of the widget the page was made for, deleted with the page.
    virtual QWidget* widget() const = 0;
    // Each change of a load's state, reported until the page goes.
    virtual void setLoadingChanged(LoadingChanged loadingChanged) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void back() = 0;
    // Runs a script in a world of its own, apart from the page's scripts; the result comes later.
    virtual void runJavaScript(const QString& script, ScriptResult result) = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
};

} // namespace lantu
