/*
 * Stands in for a page with a bare view: every load fails at once, and every query answers as an
 * empty page that cannot go back would.
 */
#include "foundation/ui/UnavailableWebPage.h"

namespace lantu {

UnavailableWebPage::UnavailableWebPage(QWidget* parent)
    : m_view(new QWidget(parent))
{
}

UnavailableWebPage::~UnavailableWebPage()
{
    // A QPointer holds the view, so if its parent deleted the view first the pointer is null and
    // this deletes nothing.
    delete m_view.data();
}

QWidget* UnavailableWebPage::widget() const
{
    return m_view;
}

void UnavailableWebPage::setLoadingChanged(LoadingChanged loadingChanged)
{
    m_loadingChanged = std::move(loadingChanged);
}

void UnavailableWebPage::load(const QUrl& url)
{
    if (m_loadingChanged)
        m_loadingChanged(LoadStatus::Failed, url);
}

QUrl UnavailableWebPage::url() const
{
    return {};
}

bool UnavailableWebPage::isLoading() const
{
    return false;
}

bool UnavailableWebPage::canGoBack() const
{
    return false;
}

void UnavailableWebPage::back() { }

void UnavailableWebPage::runJavaScript(const QString& script, ScriptResult result)
{
    Q_UNUSED(script)
    Q_UNUSED(result)
}

void UnavailableWebPage::setBackgroundColor(const QColor& color)
{
    Q_UNUSED(color)
}

} // namespace lantu
