/*
 * Sets up the advertisement page when its view loads: a title, a back item, and a screen-sized web
 * page with a link policy. Only an address that passes WebLinkRule gets a spinner and a load; any
 * other address leaves the page blank with no spinner. Every load status except Started stops the
 * spinner and the title's busy state.
 */
#include "promo/AdViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/WebLinkRule.h"
#include "foundation/ui/WebPageFactory.h"
#include "platform/Localization.h"
#include "platform/views/Screen.h"

#include <QColor>

namespace lantu {

AdViewController::AdViewController(const QString& title, const QUrl& url, QWidget* parent)
    : BaseViewController(parent)
    , m_title(title)
    , m_url(url)
{
}

bool AdViewController::isPageAddress(const QUrl& address)
{
    // The first address and loadWebView share this one rule.
    return WebLinkRule::isWebAddress(address);
}

void AdViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(CnHelper::isEmpty(m_title) ? Localization::text("岚途推广") : m_title);
    setBackButtonItem(Localization::text("返回"));
    // Links follow the same rule as the first address: the web only, App Store links to the system.
    m_webPage = WebPageFactory::create(this, [](const QUrl& url, bool) { return WebPageFactory::followLink(url); });
    m_webPage->setBackgroundColor(Qt::transparent);
    m_webPage->setLoadingChanged([this](WebPage::LoadStatus status, const QUrl&) { loadingChanged(status); });
    const QRect screen = Screen::bounds();
    webView()->setGeometry(0, 0, screen.width(), screen.height());
    webView()->show();
    // Returning here means no spinner is created, so indicatorView() stays null.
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
    if (m_webPage && isPageAddress(address))
        m_webPage->load(address);
}

void AdViewController::loadingChanged(WebPage::LoadStatus status)
{
    // Started needs nothing; a failure ends loading just as a success does.
    switch (status) {
    case WebPage::LoadStatus::Started:
        break;
    case WebPage::LoadStatus::Succeeded:
    case WebPage::LoadStatus::Failed:
    case WebPage::LoadStatus::Stopped:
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
