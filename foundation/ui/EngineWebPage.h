#pragma once

#include "foundation/ui/WebPage.h"

#include <QPointer>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

namespace lantu {

// A web page on the web engine: a QWebEngineView whose page asks the decision before every navigation when
// one is given (then without the engine's own error page and with links of unknown schemes refused), or
// the engine's plain page otherwise. Lives in the web engine module only.
class EngineWebPage final : public WebPage
{
public:
    EngineWebPage(QWidget* parent, Decision decision);
    ~EngineWebPage() override;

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
    void report(const QWebEngineLoadingInfo& info);

    QPointer<QWebEngineView> m_view;
    LoadingChanged m_loadingChanged;
};

} // namespace lantu
