/*
 * Wraps a QWebEngineView as a WebPage: each call goes straight to the view or its page, and the
 * page's loading changes are mapped to WebPage statuses and handed to one callback. When a
 * decision is given, the view gets a TermsWebPage that asks it about each navigation, passing on
 * only the URL and whether it is the main frame. The view is parented to the given widget, and
 * destruction first disconnects the page from it and then deletes it.
 */
#include "foundation/ui/EngineWebPage.h"

#include "foundation/ui/TermsWebPage.h"

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

namespace lantu {

namespace {

WebPage::LoadStatus statusOf(QWebEngineLoadingInfo::LoadStatus status)
{
    // LoadStoppedStatus, and any value outside the four listed, ends up as Stopped.
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return WebPage::LoadStatus::Started;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        return WebPage::LoadStatus::Succeeded;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        return WebPage::LoadStatus::Failed;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        break;
    }
    return WebPage::LoadStatus::Stopped;
}

} // namespace

EngineWebPage::EngineWebPage(QWidget* parent, Decision decision)
    : m_view(new QWebEngineView(parent))
{
    if (decision) {
        m_view->setPage(
            new TermsWebPage([decision = std::move(decision)](const QUrl& url, QWebEnginePage::NavigationType,
                                 bool isMainFrame) { return decision(url, isMainFrame); },
                m_view));
    }
    QObject::connect(m_view->page(), &QWebEnginePage::loadingChanged, m_view,
        [this](const QWebEngineLoadingInfo& info) { report(info); });
}

// The page may still report on a load while it goes; it must not reach a screen that is half gone.
EngineWebPage::~EngineWebPage()
{
    // The QPointer is null once the parent has already deleted the view, and then there is nothing
    // left to disconnect or delete.
    if (!m_view)
        return;
    // This drops every connection from the page whose receiver or context is the view, including
    // the loadingChanged one from the constructor.
    m_view->page()->disconnect(m_view);
    delete m_view.data();
}

QWidget* EngineWebPage::widget() const
{
    return m_view;
}

void EngineWebPage::setLoadingChanged(LoadingChanged loadingChanged)
{
    m_loadingChanged = std::move(loadingChanged);
}

void EngineWebPage::load(const QUrl& url)
{
    m_view->load(url);
}

QUrl EngineWebPage::url() const
{
    return m_view->url();
}

bool EngineWebPage::isLoading() const
{
    return m_view->page()->isLoading();
}

bool EngineWebPage::canGoBack() const
{
    return m_view->history()->canGoBack();
}

void EngineWebPage::back()
{
    m_view->back();
}

void EngineWebPage::runJavaScript(const QString& script, ScriptResult result)
{
    // ApplicationWorld keeps the script apart from the page's own scripts.
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, std::move(result));
}

void EngineWebPage::setBackgroundColor(const QColor& color)
{
    m_view->page()->setBackgroundColor(color);
}

void EngineWebPage::report(const QWebEngineLoadingInfo& info)
{
    if (m_loadingChanged)
        m_loadingChanged(statusOf(info.status()), info.url());
}

} // namespace lantu
