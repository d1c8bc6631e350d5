#pragma once

#include <QWebEnginePage>

#include <functional>

namespace lantu {

// The page of the web page screen: it asks its screen about every navigation, links of frames included,
// before anything loads; links of schemes the engine does not know go nowhere. It shows no error page of
// its own; the screen shows its error panel instead.
class TermsWebPage final : public QWebEnginePage
{
    Q_OBJECT
public:
    using Decision = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    explicit TermsWebPage(Decision decision, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Decision m_decision;
};

} // namespace lantu
