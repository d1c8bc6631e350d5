#include "foundation/ui/TermsViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/WebLinkRule.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/WebErrorPanel.h"
#include "foundation/ui/WebPageFactory.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"

namespace lantu {

TermsViewController::TermsViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

// The page goes first: it may still report on a load while it goes, which must not reach a screen that is
// half gone.
TermsViewController::~TermsViewController()
{
    m_webPage.reset();
}

QString TermsViewController::defaultPageAddress()
{
    return AppSettings::value(kDefaultPageKey, ServiceSettings::pageAddress(QStringLiteral("/yszc.htm")));
}

QString TermsViewController::pageNameOfAddress(const QUrl& address)
{
    return address.fileName();
}

void TermsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_webPage = WebPageFactory::create(this,
        [this](const QUrl& url, bool isMainFrame) { return webViewShouldStartLoadWithRequest(url, isMainFrame); });
    m_webPage->setLoadingChanged([this](WebPage::LoadStatus status, const QUrl& url) { loadingChanged(status, url); });
    webView()->setGeometry(rect());
    webView()->show();
}

void TermsViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    if (m_webPage)
        webView()->setGeometry(rect());
}

// The title comes before the load so that an address refused at once still ends with the failure title.
void TermsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    loadViewIfNeeded();
    if (!CnHelper::isEmpty(m_titleString)) {
        setTitleText(m_titleString);
        setBackButtonItemAction(Localization::text("返回"), [this] { webViewBack(); });
    } else {
        setTitleText(Localization::text("软件许可及服务协议"));
        setBackButtonItemAction(Localization::text("返回"), [this] { finish(); });
    }
    loadLink();
}

QUrl TermsViewController::firstPage() const
{
    return QUrl(CnHelper::isEmpty(m_urlString) ? defaultPageAddress() : m_urlString);
}

// An address the screen would never load shows as a failed load rather than as an empty page.
void TermsViewController::loadLink()
{
    loadViewIfNeeded();
    const QUrl page = firstPage();
    if (WebLinkRule::decisionFor(page) == WebLinkRule::Decision::Refuse) {
        webViewDidFailLoad();
        return;
    }
    m_webPage->load(page);
}

void TermsViewController::webViewBack()
{
    if (ProgressHudAdditions::HUDisShowing(this))
        return;
    if (m_isGoBack && m_webPage && m_webPage->canGoBack()) {
        const QString pageName = pageNameOfAddress(m_webPage->url());
        if (!pageName.isEmpty() && !m_urlString.isEmpty() && !m_urlString.contains(pageName)) {
            m_webPage->back();
            return;
        }
    }
    const QPointer<TermsViewController> self(this);
    if (TermsViewDelegate* delegate = m_delegate.get())
        delegate->goBack();
    if (self)
        backTo();
}

void TermsViewController::finish()
{
    dismissViewControllerAnimatedCompletion(true);
}

void TermsViewController::retryWebView()
{
    loadLink();
}

void TermsViewController::initErrorView()
{
    if (m_errView)
        return;
    m_errView = new WebErrorPanel(
        this, QRect(0, kErrorViewY, Screen::bounds().width(), kErrorViewHeight), [this] { retryWebView(); });
    m_errView->show();
    m_errView->raise();
}

// A load that stops without failing (one this screen refused, one another replaced, a download) only ends
// the busy title, once nothing loads any more. A refused load does not even start it.
void TermsViewController::loadingChanged(WebPage::LoadStatus status, const QUrl& url)
{
    switch (status) {
    case WebPage::LoadStatus::Started:
        if (url != m_refusedUrl)
            webViewDidStartLoad();
        break;
    case WebPage::LoadStatus::Succeeded:
        webViewDidFinishLoad();
        break;
    case WebPage::LoadStatus::Failed:
        webViewDidFailLoad();
        break;
    case WebPage::LoadStatus::Stopped:
        if (url == m_refusedUrl)
            m_refusedUrl.clear();
        if (!m_webPage->isLoading())
            stopTitleBusy();
        break;
    }
}

void TermsViewController::webViewDidStartLoad()
{
    startTitleBusy(Localization::text("加载中..."));
}

void TermsViewController::webViewDidFinishLoad()
{
    stopTitleBusy();
    delete m_errView.data();
    webView()->show();
}

void TermsViewController::webViewDidFailLoad()
{
    stopTitleBusy();
    setTitleText(Localization::text("加载失败"));
    initErrorView();
    webView()->hide();
}

bool TermsViewController::webViewShouldStartLoadWithRequest(const QUrl& url, bool isMainFrame)
{
    if (WebPageFactory::followLink(url))
        return true;
    if (isMainFrame)
        m_refusedUrl = url;
    return false;
}

} // namespace lantu
