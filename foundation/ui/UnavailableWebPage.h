#pragma once

#include "foundation/ui/WebPage.h"

#include <QPointer>
#include <QWidget>

namespace lantu {

// The page when the web engine's module could not be loaded: an empty view where every load fails at once,
// so the screen shows its failure instead of a page.
class UnavailableWebPage final : public WebPage
{
public:
    explicit UnavailableWebPage(QWidget* parent);
    ~UnavailableWebPage() override;

    QWidget* widget() const override;
    void setLoadingChanged(LoadingChanged loadingChanged) override;
    void load(const QUrl& url) override;
    QUrl url() const override;
    bool isLoading() const override;
    bool canGoBack() const override;
    void back() override;
    void runJavaScript(const QString& script, ScriptResult result) override;
    void setBackgroundColor(const QColor& color) override;

private:
    QPointer<QWidget> m_view;
    LoadingChanged m_loadingChanged;
};

} // namespace lantu
