#pragma once

#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/WebPage.h"
#include "platform/views/ActivityIndicatorView.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

namespace lantu {

// The page of an advertisement: its web page under the title its opener gives ("岚途推广" when none), with
// a spinner while the page loads. Only http and https load, the page's own links included; an address of
// any other scheme leaves the page empty, as no address does. A load failure only stops the spinners.
// Pushed by its opener into the opener's navigation, which owns it; the screen owns its web view. Main
// thread only.
class AdViewController final : public BaseViewController
{
    Q_OBJECT
public:
    static inline const QRect kIndicatorFrame { 141, 221, 37, 37 };

    AdViewController(const QString& title, const QUrl& url, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(AdViewController)

    QString titleString() const { return m_title; }
    QUrl url() const { return m_url; }
    WebPage* webPage() const { return m_webPage.get(); }
    QWidget* webView() const { return m_webPage ? m_webPage->widget() : nullptr; }
    // Exists only while a page was asked for.
    ActivityIndicatorView* indicatorView() const { return m_indicatorView; }

    // Nothing for an address that is no web address (WebLinkRule).
    void loadWebView(const QUrl& address);
    static bool isPageAddress(const QUrl& address);

protected:
    void viewDidLoad() override;

private:
    void loadingChanged(WebPage::LoadStatus status);
    void webViewDidFinishLoad();

    QString m_title;
    QUrl m_url;
    std::unique_ptr<WebPage> m_webPage;
    QPointer<ActivityIndicatorView> m_indicatorView;
};

} // namespace lantu
