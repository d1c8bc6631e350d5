#pragma once

#include "foundation/net/PushFramer.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QTcpSocket;

namespace lantu {

class QVSockCenterDelegate;

// The one TCP client of the push channel. It opens a plain connection to the push host, cuts what arrives
// into messages ended by 0x07, hands each one to its delegate and sends messages framed the same way.
// It knows nothing of what the messages say; the push session decides when to connect and reconnects
// after errors. Runs on the main thread's event loop. The app reaches the one instance through
// sharedInstance(), which lives for the whole run; a test makes its own or installs one.
class QVSockCenter final : public QObject
{
    Q_OBJECT
public:
    // Values as the push session and the state notification know them.
    enum State {
        StateNone = 0,
        StateConnecting = 2,
        StateFailed = 3,
        StateOpen = 4,
    };
    Q_ENUM(State)

    static constexpr const char* kStateChangeNotification = "kNotification_State_Change";
    static constexpr const char* kStateKey = "state";
    static constexpr int kDefaultPushPort = 4199;
    static constexpr qint64 kReadSize = 1024;

    explicit QVSockCenter(QObject* parent = nullptr);
    ~QVSockCenter() override;
    Q_DISABLE_COPY_MOVE(QVSockCenter)

    static QVSockCenter* sharedInstance();
    static void setSharedInstance(QVSockCenter* sockCenter);
    // The push host and port of the settings ("push/host", "push/port"), in the form start() takes.
    static QUrl pushServiceUrl();

    // Opens a connection to the URL's host and port. An earlier connection is closed first, and bytes
    // left over from it are dropped, so nothing of it reaches the new one.
    void start(const QUrl& url);
    // Closes the connection without telling the delegate; what was already sent still goes out. An attempt
    // still connecting is given up at once, so no connection opens later. The state stays as it was.
    void stop();
    // Sends one message (without terminator). Returns whether it was handed to the connection: only
    // while the state is open, and never for a message holding the terminator byte.
    bool sendData(const QByteArray& data);

    State state() const { return m_state; }
    // Posts the state-change notification when the value changes.
    void setState(State state);
    QVSockCenterDelegate* delegate() const { return m_delegate; }
    void setDelegate(QVSockCenterDelegate* delegate);
    // Bytes received after the last terminator, waiting for the rest of their message.
    const QByteArray& remainData() const { return m_framer.pending(); }

private:
    void onConnected();
    void onReadyRead();
    void onBytesWritten();
    void onConnectionLost();
    void becameWritable();
    bool readAvailable();
    void fail();
    QTcpSocket* detachSocket();

    QTcpSocket* m_socket = nullptr;
    QVSockCenterDelegate* m_delegate = nullptr;
    PushFramer m_framer;
    // Moves on whenever the current connection is given up, so work that a call-back made obsolete
    // (it stopped or restarted the socket) is not continued.
    quint64 m_connection = 0;
    State m_state = StateNone;
};

} // namespace lantu
