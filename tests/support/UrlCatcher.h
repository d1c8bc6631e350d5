#pragma once

#include "platform/UrlOpener.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace lantu {

// Stands in for the desktop's openers while it lives: the app's opener of web pages (UrlOpener), which answers
// at once as `opens` says, and the system's opener of the given schemes that the app's web pages follow links
// with. Every address handed to either is written down instead of opened, so that nothing reaches a real
// browser. Main thread.
class UrlCatcher final : public QObject, public UrlOpener
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList& schemes = { QStringLiteral("http"), QStringLiteral("https") });
    ~UrlCatcher() override;
    Q_DISABLE_COPY_MOVE(UrlCatcher)

    QList<QUrl> opened;
    bool opens = true;

    void open(const QUrl& url, QObject* context, Answer answer) override;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

} // namespace lantu
