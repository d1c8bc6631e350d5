#include "foundation/ui/TermsViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/TermsWebPage.h"
#include "foundation/ui/WebErrorPanel.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"

#include <QDesktopServices>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace lantu {

namespace {

const QString kOutsideHostPrefix = QStringLiteral("itunes");
} // namespace

TermsViewController::TermsViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

// The page may still report on a load while it goes; it must not reach a screen that is half gone.
TermsViewController::~TermsViewController()
{
    if (m_webView) {
        m_webView->page()->disconnect(this);
        delete m_webView.data();
    }
}

QString TermsViewController::defaultPageAddress()
{
    return AppSettings::value(kDefaultPageKey,
        QStringLiteral("http://%1:%2/yszc.htm").arg(ServiceSettings::apiHost(), ServiceSettings::apiPort()));
}

QString TermsViewController::pageNameOfAddress(const QUrl& address)
{
    return address.fileName();
}

// Only web addresses are shown or handed on; anything else (files, scripts, other apps' schemes) stays
// closed. App Store hosts belong to the system's opener.
TermsViewController::LinkDecision TermsViewController::decisionForLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return LinkDecision::Refuse;
    if (url.host().startsWith(kOutsideHostPrefix, Qt::CaseInsensitive))
        return LinkDecision::OpenOutside;
    return LinkDecision::Load;
}

bool TermsViewController::followLink(const QUrl& url)
{
    const LinkDecision decision = decisionForLink(url);
    if (decision == LinkDecision::OpenOutside)
        QDesktopServices::openUrl(url);
    return decision == LinkDecision::Load;
}

void TermsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_webView = new QWebEngineView(this);
    auto* page = new TermsWebPage([this](const QUrl& url, QWebEnginePage::NavigationType,
                                      bool isMainFrame) { return webViewShouldStartLoadWithRequest(url, isMainFrame); },
        m_webView);
    m_webView->setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, &TermsViewController::loadingChanged);
    m_webView->setGeometry(rect());
    m_webView->show();
}

void TermsViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    if (m_webView)
        m_webView->setGeometry(rect());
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
    if (decisionForLink(page) == LinkDecision::Refuse) {
        webViewDidFailLoad();
        return;
    }
    m_webView->load(page);
}

void TermsViewController::webViewBack()
{
    if (ProgressHudAdditions::HUDisShowing(this))
        return;
    if (m_isGoBack && m_webView && m_webView->history()->canGoBack()) {
        const QString pageName = pageNameOfAddress(m_webView->url());
        if (!pageName.isEmpty() && !m_urlString.isEmpty() && !m_urlString.contains(pageName)) {
            m_webView->back();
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
void TermsViewController::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (info.url() != m_refusedUrl)
            webViewDidStartLoad();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        webViewDidFinishLoad();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        webViewDidFailLoad();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (info.url() == m_refusedUrl)
            m_refusedUrl.clear();
        if (!m_webView->page()->isLoading())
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
    m_webView->show();
}

void TermsViewController::webViewDidFailLoad()
{
    stopTitleBusy();
    setTitleText(Localization::text("加载失败"));
    initErrorView();
    m_webView->hide();
}

bool TermsViewController::webViewShouldStartLoadWithRequest(const QUrl& url, bool isMainFrame)
{
    if (followLink(url))
        return true;
    if (isMainFrame)
        m_refusedUrl = url;
    return false;
}

} // namespace lantu
