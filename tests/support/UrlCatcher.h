#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace lantu {

// Stands in for the desktop's opener while it lives: the addresses of the given schemes that the app hands
// to the desktop are written down instead of opened, so that nothing reaches a real browser. Main thread.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList& schemes = { QStringLiteral("http"), QStringLiteral("https") });
    ~UrlCatcher() override;
    Q_DISABLE_COPY_MOVE(UrlCatcher)

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

} // namespace lantu
