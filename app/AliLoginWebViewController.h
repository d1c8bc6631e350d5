#pragma once

#include "app/AliLoginWebViewControllerDelegate.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/WebPage.h"
#include "platform/DelegatePointer.h"

#include <QPointer>
#include <QUrl>

#include <memory>

namespace lantu {

// The wallet's web sign-in: the gateway's sign-in page in a web view, pushed by the sign-in screen onto its
// navigation. When a page that the gateway returns to has loaded, its HTML is read for the wallet token and
// user id; with both, the delegate hears them and the page closes itself. The engine reads the HTML
// asynchronously, so the answer is taken only while the page still shows the load it was asked for. A load
// that fails hides the page behind an error panel whose button loads the gateway page again.
//
// The screen owns its web view and its error panel; the delegate is held without ownership.
class AliLoginWebViewController final : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int kErrorViewY = 75;
    static constexpr int kErrorViewHeight = 138;
    static inline const QString kHtmlScript = QStringLiteral("document.documentElement.innerHTML");

    explicit AliLoginWebViewController(QWidget* parent = nullptr);
    ~AliLoginWebViewController() override;

    AliLoginWebViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AliLoginWebViewControllerDelegate* delegate) { m_delegate = delegate; }
    // The gateway page, loaded first and again by the retry button.
    QString urlString() const { return m_urlString; }
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    // The address the gateway returns to after a successful sign-in.
    QString returnUrl() const { return m_returnUrl; }
    void setReturnUrl(const QString& returnUrl) { m_returnUrl = returnUrl; }

    // Both exist once the view is loaded; the panel only while a failure is shown.
    WebPage* webPage() const { return m_webPage.get(); }
    QWidget* myWebView() const { return m_webPage ? m_webPage->widget() : nullptr; }
    QWidget* errView() const { return m_errView; }

    void retryWebView();
    void initErrorView();

protected:
    void viewDidLoad() override;

private:
    void loadingChanged(WebPage::LoadStatus status, const QUrl& url);
    void webViewDidStartLoad();
    void webViewDidFinishLoad(const QUrl& url);
    void webViewDidFailLoad();
    void readReturnPage(const QString& html);

    DelegatePointer<AliLoginWebViewControllerDelegate> m_delegate;
    QString m_urlString;
    QString m_returnUrl;
    std::unique_ptr<WebPage> m_webPage;
    QPointer<QWidget> m_errView;
    // Counts the loads that started, so that HTML read for one load is not taken for a later one.
    quint64 m_loads = 0;
};

} // namespace lantu
