#pragma once

#include <QUrl>
#include <QtGlobal>

#include <functional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace lantu {

// Hands web addresses to the desktop and tells, at once or later, whether the desktop opened them. This base
// stands for a desktop with no opener: it opens nothing and answers at once that nothing did (what runs where
// no opener was installed, as in tests); the program installs the desktop's own (DesktopUrlOpener) at start.
// Application::openURL is its one caller. Main thread only.
class UrlOpener
{
public:
    using Answer = std::function<void(bool opened)>;

    UrlOpener() = default;
    virtual ~UrlOpener() = default;
    Q_DISABLE_COPY_MOVE(UrlOpener)

    // The answer comes once, and only while the context lives.
    virtual void open(const QUrl& url, QObject* context, Answer answer);

    static UrlOpener* instance();
    static void setInstance(UrlOpener* opener);
};

} // namespace lantu
