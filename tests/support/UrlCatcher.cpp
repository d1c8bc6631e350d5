/*
 * Registers itself with QDesktopServices for each given scheme and as the app's opener, and undoes
 * both on destruction. Either route appends the address to opened.
 */
#include "tests/support/UrlCatcher.h"

#include <QDesktopServices>

namespace lantu {

UrlCatcher::UrlCatcher(const QStringList& schemes)
    : m_schemes(schemes)
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
    UrlOpener::setInstance(this);
}

UrlCatcher::~UrlCatcher()
{
    UrlOpener::setInstance(nullptr);
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::open(const QUrl& url, QObject* context, Answer answer)
{
    Q_UNUSED(context)
    opened.append(url);
    // The answer comes synchronously, with whatever opens holds at the time, before open returns.
    answer(opens);
}

void UrlCatcher::open(const QUrl& url)
{
    opened.append(url);
}

} // namespace lantu
