#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace lantu {

// Cuts the byte stream of the push channel into messages. A message is any run of bytes other than 0x07
// followed by one 0x07; there is no header, length or escaping. Bytes after the last terminator wait for
// the rest of their message. A peer that never sends a terminator would make that tail grow without end,
// so it is bounded: past the limit the tail is dropped and the caller treats the stream as broken.
// Owned by whoever reads the stream (the push socket, the local test service); no Qt networking inside.
class PushFramer final
{
public:
    static constexpr char kTerminator = 0x07;
    static constexpr qsizetype kDefaultLimit = 1024 * 1024;

    // Gets each whole message without its terminator; returns false to stop reading the current bytes
    // (the connection they came from has gone).
    using Sink = std::function<bool(const QByteArray& message)>;

    enum class Result {
        Ok,
        Stopped,
        Overflow,
    };

    explicit PushFramer(qsizetype limit = kDefaultLimit);

    // Hands every message completed by bytes to sink, in order, as soon as its terminator is seen.
    Result feed(QByteArrayView bytes, const Sink& sink);
    void reset();
    const QByteArray& pending() const { return m_pending; }
    qsizetype limit() const { return m_limit; }

    // One message as it goes on the wire. A message holding the terminator cannot be framed: the peer
    // would read it as several messages.
    static bool canFrame(QByteArrayView message);
    static QByteArray frame(QByteArrayView message);

private:
    QByteArray m_pending;
    qsizetype m_limit;
};

} // namespace lantu
