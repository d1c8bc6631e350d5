#pragma once

#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/TermsViewDelegate.h"
#include "foundation/ui/WebPage.h"
#include "platform/DelegatePointer.h"

#include <QPointer>
#include <QUrl>

#include <memory>

namespace lantu {

// Shows one web page inside the app: the software licence and service agreement when nothing else is
// given, or a page of the service that another screen names. While a page loads the title is busy; a
// failed load hides the page behind an error panel with a retry button. Only http and https addresses
// load; App Store links go to the system's opener and the page stays.
//
// Two uses: presented inside a navigation controller of its own without a title, when back dismisses it;
// or pushed with the custom push after the caller set the title, the address and the delegate, when back
// first walks back through the pages the passenger opened, then tells the delegate and leaves.
//
// The screen owns its web view and its error panel.
class TermsViewController final : public BaseViewController
{
    Q_OBJECT
public:
    // The deployment setting that holds the address of the default page, the service's privacy policy.
    static inline const QString kDefaultPageKey = QStringLiteral("web/termspage");
    static constexpr int kErrorViewY = 75;
    static constexpr int kErrorViewHeight = 138;

    explicit TermsViewController(QWidget* parent = nullptr);
    ~TermsViewController() override;

    // The first page; an empty address means the default page.
    QString urlString() const { return m_urlString; }
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    // The screen's title; an empty title means the default title and the modal behaviour.
    QString titleString() const { return m_titleString; }
    void setTitleString(const QString& titleString) { m_titleString = titleString; }
    TermsViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TermsViewDelegate* delegate) { m_delegate = delegate; }
    // Whether back walks back through the pages opened before it closes the screen; true from creation.
    bool isGoBack() const { return m_isGoBack; }
    void setIsGoBack(bool isGoBack) { m_isGoBack = isGoBack; }

    // Both exist once the view is loaded; the panel only while a failure is shown.
    WebPage* webPage() const { return m_webPage.get(); }
    QWidget* webView() const { return m_webPage ? m_webPage->widget() : nullptr; }
    QWidget* errView() const { return m_errView; }

    void viewWillAppear(bool animated) override;
    void loadLink();
    // Back of a titled screen.
    void webViewBack();
    // Back of an untitled screen.
    void finish();
    void retryWebView();
    void initErrorView();

    static QString defaultPageAddress();
    // The page an address shows: the last part of its path ("level.htm"), without the query.
    static QString pageNameOfAddress(const QUrl& address);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad();
    bool webViewShouldStartLoadWithRequest(const QUrl& url, bool isMainFrame);
    void loadingChanged(WebPage::LoadStatus status, const QUrl& url);
    QUrl firstPage() const;

    std::unique_ptr<WebPage> m_webPage;
    QString m_urlString;
    QString m_titleString;
    bool m_isGoBack = true;
    DelegatePointer<TermsViewDelegate> m_delegate;
    QPointer<QWidget> m_errView;
    // A main-frame navigation this screen refused: the engine still reports its start and stop, which
    // must leave the page as it was.
    QUrl m_refusedUrl;
};

} // namespace lantu
