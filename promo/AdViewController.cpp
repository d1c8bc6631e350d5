#include "promo/AdViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/TermsViewController.h"
#include "foundation/ui/TermsWebPage.h"
#include "platform/Localization.h"
#include "platform/views/Screen.h"

#include <QWebEngineLoadingInfo>

namespace lantu {

AdViewController::AdViewController(const QString& title, const QUrl& url, QWidget* parent)
    : BaseViewController(parent)
    , m_title(title)
    , m_url(url)
{
}

bool AdViewController::isPageAddress(const QUrl& address)
{
    return !address.isEmpty()
        && TermsViewController::decisionForLink(address) != TermsViewController::LinkDecision::Refuse;
}

void AdViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(CnHelper::isEmpty(m_title) ? Localization::text("岚途推广") : m_title);
    setBackButtonItem(Localization::text("返回"));
    m_webView = new QWebEngineView(this);
    // Links follow the same rule as the first address: the web only, App Store links to the system.
    auto* page = new TermsWebPage(
        [](const QUrl& url, QWebEnginePage::NavigationType, bool) { return TermsViewController::followLink(url); },
        m_webView);
    m_webView->setPage(page);
    page->setBackgroundColor(Qt::transparent);
    connect(page, &QWebEnginePage::loadingChanged, this, &AdViewController::loadingChanged);
    const QRect screen = Screen::bounds();
    m_webView->setGeometry(0, 0, screen.width(), screen.height());
    m_webView->show();
    if (!isPageAddress(m_url))
        return;
    m_indicatorView = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this);
    m_indicatorView->setGeometry(kIndicatorFrame);
    m_indicatorView->show();
    m_indicatorView->startAnimating();
    loadWebView(m_url);
}

void AdViewController::loadWebView(const QUrl& address)
{
    if (m_webView && isPageAddress(address))
        m_webView->load(address);
}

void AdViewController::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        webViewDidFinishLoad();
        break;
    }
}

void AdViewController::webViewDidFinishLoad()
{
    if (m_indicatorView)
        m_indicatorView->stopAnimating();
    stopTitleBusy();
}

} // namespace lantu
