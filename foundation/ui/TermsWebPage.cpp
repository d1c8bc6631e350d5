#include "TermsWebPage.h"

#include <QWebEngineSettings>

TermsWebPage::TermsWebPage(Decision decision, QObject* parent)
    : QWebEnginePage(parent)
    , m_decision(std::move(decision))
{
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
}

bool TermsWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_decision ? m_decision(url, type, isMainFrame) : false;
}
