/*
 * The wallet web sign-in screen loads the gateway page into a page made by the factory and turns
 * that page's load reports into a progress HUD, an error panel, or a reading of the return page.
 * Every started load raises a counter. A finished load that lands on the return page asks the
 * engine for its HTML, and the answer is used only if no other load has started since. Finding
 * both the token and the user id tells the delegate and pops the screen. The gateway address must
 * be set before viewDidLoad, which loads it at once.
 */
#include "app/AliLoginWebViewController.h"

#include "app/WalletWebSignIn.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/WebErrorPanel.h"
#include "foundation/ui/WebPageFactory.h"
#include "platform/Localization.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"

namespace lantu {

AliLoginWebViewController::AliLoginWebViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

// The page goes first: it may still report on a load while it goes, which must not reach a screen that is
// half gone.
AliLoginWebViewController::~AliLoginWebViewController()
{
    m_webPage.reset();
}

void AliLoginWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBackButtonItem(Localization::text("返回"));
    setTitleText(Localization::text("支付宝登录"));
    // The gateway's pages follow the rule of the app's other web pages; the return page is a web page too.
    m_webPage = WebPageFactory::create(this, [](const QUrl& url, bool) { return WebPageFactory::followLink(url); });
    // The page fills the screen's width and its height less the navigation bar.
    myWebView()->setGeometry(0, 0, Screen::bounds().width(), Screen::bounds().height() - NavigationBar::kHeight);
    // The report hook is set before the first load so that the first Started report is not missed.
    m_webPage->setLoadingChanged([this](WebPage::LoadStatus status, const QUrl& url) { loadingChanged(status, url); });
    myWebView()->show();
    m_webPage->load(QUrl(m_urlString));
}

void AliLoginWebViewController::loadingChanged(WebPage::LoadStatus status, const QUrl& url)
{
    switch (status) {
    case WebPage::LoadStatus::Started:
        webViewDidStartLoad();
        break;
    case WebPage::LoadStatus::Succeeded:
        webViewDidFinishLoad(url);
        break;
    case WebPage::LoadStatus::Failed:
        webViewDidFailLoad();
        break;
    case WebPage::LoadStatus::Stopped:
        // A stopped load only clears the HUD; unlike a failure, it shows no panel.
        ProgressHud::hideAllHUDsForViewAnimated(this, false);
        break;
    }
}

void AliLoginWebViewController::webViewDidStartLoad()
{
    // The counter moves before anything else. With load 3 started, an HTML answer captured under
    // load 2 no longer matches and is dropped.
    ++m_loads;
    // Any earlier HUD goes first, so a chain of redirects shows one HUD rather than a stack.
    ProgressHud::hideAllHUDsForViewAnimated(this, false);
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在努力加载中"), true);
}

void AliLoginWebViewController::webViewDidFinishLoad(const QUrl& url)
{
    ProgressHud::hideAllHUDsForViewAnimated(this, true);
    // Deleting through the QPointer does nothing when no panel exists, and it leaves the pointer
    // null so a later failure can make a new panel.
    delete m_errView.data();
    myWebView()->show();
    if (!WalletWebSignIn::isReturnPage(url, m_returnUrl))
        return;
    const quint64 load = m_loads;
    // The answer comes asynchronously; the QPointer drops it if the screen has gone in the
    // meantime.
    const QPointer<AliLoginWebViewController> self(this);
    m_webPage->runJavaScript(kHtmlScript, [self, load](const QVariant& html) {
        if (self && self->m_loads == load)
            self->readReturnPage(html.toString());
    });
}

void AliLoginWebViewController::readReturnPage(const QString& html)
{
    const QString token = WalletWebSignIn::valueForKey(html, WalletWebSignIn::kTokenKey);
    const QString userId = WalletWebSignIn::valueForKey(html, WalletWebSignIn::kUserIdKey);
    // A return page that lacks either value leaves the screen open and tells nobody.
    if (token.isEmpty() || userId.isEmpty())
        return;
    // The delegate may close or delete this screen, so the guard is checked again before popping.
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
    myWebView()->hide();
}

void AliLoginWebViewController::retryWebView()
{
    m_webPage->load(QUrl(m_urlString));
}

void AliLoginWebViewController::initErrorView()
{
    // Repeated failures reuse the one panel.
    if (m_errView)
        return;
    m_errView = new WebErrorPanel(
        this, QRect(0, kErrorViewY, Screen::bounds().width(), kErrorViewHeight), [this] { retryWebView(); });
    m_errView->show();
    m_errView->raise();
}

} // namespace lantu
