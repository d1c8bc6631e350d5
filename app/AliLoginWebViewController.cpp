#include "app/AliLoginWebViewController.h"

#include "app/WalletWebSignIn.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/TermsViewController.h"
#include "foundation/ui/TermsWebPage.h"
#include "foundation/ui/WebErrorPanel.h"
#include "platform/Localization.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace lantu {

AliLoginWebViewController::AliLoginWebViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

// The page may still report on a load while it goes; it must not reach a screen that is half gone.
AliLoginWebViewController::~AliLoginWebViewController()
{
    if (m_webView) {
        m_webView->page()->disconnect(this);
        delete m_webView.data();
    }
}

void AliLoginWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBackButtonItem(Localization::text("返回"));
    setTitleText(Localization::text("支付宝登录"));
    m_webView = new QWebEngineView(this);
    m_webView->setGeometry(0, 0, Screen::bounds().width(), Screen::bounds().height() - NavigationBar::kHeight);
    // The gateway's pages follow the rule of the app's other web pages; the return page is a web page too.
    auto* page = new TermsWebPage(
        [](const QUrl& url, QWebEnginePage::NavigationType, bool) { return TermsViewController::followLink(url); },
        m_webView);
    m_webView->setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, &AliLoginWebViewController::loadingChanged);
    m_webView->show();
    m_webView->load(QUrl(m_urlString));
}

void AliLoginWebViewController::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        webViewDidStartLoad();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        webViewDidFinishLoad(info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        webViewDidFailLoad();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        ProgressHud::hideAllHUDsForViewAnimated(this, false);
        break;
    }
}

void AliLoginWebViewController::webViewDidStartLoad()
{
    ++m_loads;
    ProgressHud::hideAllHUDsForViewAnimated(this, false);
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在努力加载中"), true);
}

void AliLoginWebViewController::webViewDidFinishLoad(const QUrl& url)
{
    ProgressHud::hideAllHUDsForViewAnimated(this, true);
    delete m_errView.data();
    m_webView->show();
    if (!WalletWebSignIn::isReturnPage(url, m_returnUrl))
        return;
    const quint64 load = m_loads;
    const QPointer<AliLoginWebViewController> self(this);
    m_webView->page()->runJavaScript(
        kHtmlScript, QWebEngineScript::ApplicationWorld, [self, load](const QVariant& html) {
            if (self && self->m_loads == load)
                self->readReturnPage(html.toString());
        });
}

void AliLoginWebViewController::readReturnPage(const QString& html)
{
    const QString token = WalletWebSignIn::valueForKey(html, WalletWebSignIn::kTokenKey);
    const QString userId = WalletWebSignIn::valueForKey(html, WalletWebSignIn::kUserIdKey);
    if (token.isEmpty() || userId.isEmpty())
        return;
    const QPointer<AliLoginWebViewController> self(this);
    if (AliLoginWebViewControllerDelegate* delegate = m_delegate.get())
        delegate->aliLoginSuccessWithToken(userId, token);
    if (self && self->navigationController())
        self->navigationController()->popViewControllerAnimated(true);
}

void AliLoginWebViewController::webViewDidFailLoad()
{
    ProgressHud::hideAllHUDsForViewAnimated(this, true);
    initErrorView();
    m_webView->hide();
}

void AliLoginWebViewController::retryWebView()
{
    m_webView->load(QUrl(m_urlString));
}

void AliLoginWebViewController::initErrorView()
{
    if (m_errView)
        return;
    m_errView = new WebErrorPanel(
        this, QRect(0, kErrorViewY, Screen::bounds().width(), kErrorViewHeight), [this] { retryWebView(); });
    m_errView->show();
    m_errView->raise();
}

} // namespace lantu
