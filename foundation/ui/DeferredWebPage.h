#pragma once

#include "foundation/ui/WebPage.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace lantu {

// A page whose engine page may be made after it, once the transition that brings its screen in has finished, so
// that the screen is on the window, with its loading state, before the web engine starts: the engine's first
// start holds the main thread for up to seconds, and would stop a transition where it stands. Until then its
// view is an empty placeholder; a load reports its start at once and goes to the engine's page with everything
// else asked meanwhile, in order. That page's view then fills the placeholder, which stays the page's view. Main
// thread only.
class DeferredWebPage final : public WebPage
{
public:
    using MakePage = std::function<std::unique_ptr<WebPage>(QWidget* parent)>;
    enum class Making {
        AtOnce,
        // At the Scheduler's next turn, and while a transition moves pictures over the page's view (Layer), at
        // the turn after it has finished.
        AfterTransitions,
    };

    // makePage runs as making says, unless the page has gone by then.
    DeferredWebPage(QWidget* parent, Making making, MakePage makePage);
    ~DeferredWebPage() override;

    QWidget* widget() const override;
    void setLoadingChanged(LoadingChanged loadingChanged) override;
    void load(const QUrl& url) override;
    QUrl url() const override;
    bool isLoading() const override;
    bool canGoBack() const override;
    void back() override;
    void runJavaScript(const QString& script, ScriptResult result) override;
    void setBackgroundColor(const QColor& color) override;

private:
    using Call = std::function<void(WebPage& page)>;

    void makeAtNextTurn();
    void makeOnceStill();
    void makeEnginePage();
    void whenMade(Call call);

    QPointer<QWidget> m_view;
    MakePage m_makePage;
    std::unique_ptr<WebPage> m_page;
    LoadingChanged m_loadingChanged;
    // The last load asked for before the engine's page was made.
    QUrl m_pendingUrl;
    std::vector<Call> m_calls;
};

} // namespace lantu
