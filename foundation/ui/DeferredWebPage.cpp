#include "foundation/ui/DeferredWebPage.h"

#include "platform/Scheduler.h"
#include "platform/views/Layer.h"

#include <QColor>
#include <QVBoxLayout>

#include <utility>

namespace lantu {

DeferredWebPage::DeferredWebPage(QWidget* parent, Making making, MakePage makePage)
    : m_view(new QWidget(parent))
    , m_makePage(std::move(makePage))
{
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    if (making == Making::AtOnce)
        makeEnginePage();
    else
        makeAtNextTurn();
}

// The transition that brings the page's screen in may be added after the page, in the same turn: a screen made in a
// navigation controller is presented once that controller is made. Once a transition has finished, the turn it
// ended in runs to its end first: the window takes in the transition's end, and another may follow at once.
void DeferredWebPage::makeAtNextTurn()
{
    Scheduler::instance()->singleShot(0, m_view, [this] { makeOnceStill(); });
}

void DeferredWebPage::makeOnceStill()
{
    if (Layer* layer = Layer::transitionOver(m_view)) {
        QObject::connect(
            layer, &Layer::transitionFinished, m_view, [this] { makeAtNextTurn(); }, Qt::SingleShotConnection);
        return;
    }
    makeEnginePage();
}

// The engine's page goes first: it may still report on a load while it goes.
DeferredWebPage::~DeferredWebPage()
{
    m_page.reset();
    delete m_view.data();
}

// The window shows the screen as it is before the engine holds the main thread.
void DeferredWebPage::makeEnginePage()
{
    if (m_view->isVisible())
        m_view->window()->repaint();
    m_page = m_makePage(m_view);
    m_page->setLoadingChanged([this](LoadStatus status, const QUrl& url) {
        if (m_loadingChanged)
            m_loadingChanged(status, url);
    });
    m_view->layout()->addWidget(m_page->widget());
    m_view->layout()->activate();
    m_view->setFocusProxy(m_page->widget());
    m_page->widget()->show();
    m_pendingUrl.clear();
    const std::vector<Call> calls = std::exchange(m_calls, {});
    for (const Call& call : calls)
        call(*m_page);
}

void DeferredWebPage::whenMade(Call call)
{
    if (m_page)
        call(*m_page);
    else
        m_calls.push_back(std::move(call));
}

QWidget* DeferredWebPage::widget() const
{
    return m_view;
}

void DeferredWebPage::setLoadingChanged(LoadingChanged loadingChanged)
{
    m_loadingChanged = std::move(loadingChanged);
}

// The start is told at once so that the screen shows its loading state while the engine starts, or, with the
// engine's page made, before that page tells its own start once its navigation is under way. It comes before
// the engine's page hears of the load, which may fail at once.
void DeferredWebPage::load(const QUrl& url)
{
    if (m_page) {
        if (m_loadingChanged)
            m_loadingChanged(LoadStatus::Started, url);
        m_page->load(url);
        return;
    }
    m_pendingUrl = url;
    m_calls.push_back([url](WebPage& page) { page.load(url); });
    if (m_loadingChanged)
        m_loadingChanged(LoadStatus::Started, url);
}

QUrl DeferredWebPage::url() const
{
    return m_page ? m_page->url() : m_pendingUrl;
}

bool DeferredWebPage::isLoading() const
{
    return m_page ? m_page->isLoading() : !m_pendingUrl.isEmpty();
}

bool DeferredWebPage::canGoBack() const
{
    return m_page && m_page->canGoBack();
}

void DeferredWebPage::back()
{
    if (m_page)
        m_page->back();
}

void DeferredWebPage::runJavaScript(const QString& script, ScriptResult result)
{
    whenMade([script, result = std::move(result)](WebPage& page) { page.runJavaScript(script, result); });
}

void DeferredWebPage::setBackgroundColor(const QColor& color)
{
    whenMade([color](WebPage& page) { page.setBackgroundColor(color); });
}

} // namespace lantu
