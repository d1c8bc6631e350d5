#include "foundation/ui/TermsWebPage.h"

#include <QWebEngineSettings>

namespace lantu {

TermsWebPage::TermsWebPage(Decision decision, QObject* parent)
    : QWebEnginePage(parent)
    , m_decision(std::move(decision))
{
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // The engine would hand links of schemes it does not know to the system itself, unasked.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

bool TermsWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_decision ? m_decision(url, type, isMainFrame) : false;
}

} // namespace lantu
