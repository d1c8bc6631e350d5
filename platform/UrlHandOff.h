#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace lantu {

// One running app per user, as on a phone: the first start listens on a local socket that only this user
// can reach; a later start hands the URL it was started with (or nothing, to bring the window up) to the
// running one and ends. The socket's path is the setting "app/instancesocket", by default a file in the
// user's runtime folder. Main thread only.
class UrlHandOff final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kSocketKey = QStringLiteral("app/instancesocket");
    // Longer messages are dropped: no URL the app answers comes near it.
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

    explicit UrlHandOff(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~UrlHandOff() override;
    Q_DISABLE_COPY_MOVE(UrlHandOff)

    static QString defaultServerName();
    QString serverName() const { return m_serverName; }

    // Hands the text to the running app, waiting at most timeoutMs for the socket; false when none runs.
    bool handToRunningInstance(const QString& url, int timeoutMs = 2000) const;
    // Becomes the running app: a socket left by one that ended without closing it is replaced, so call it only
    // after handToRunningInstance() found none. False when the socket cannot be made.
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    // What a later start handed over: its URL, or an empty text when it had none.
    void received(const QString& url);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace lantu
