#include "foundation/net/PushFramer.h"

#include <utility>

namespace lantu {

PushFramer::PushFramer(qsizetype limit)
    : m_limit(limit)
{
}

PushFramer::Result PushFramer::feed(QByteArrayView bytes, const Sink& sink)
{
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf(kTerminator); end >= 0; end = bytes.indexOf(kTerminator, start)) {
        // The tail is taken out before the sink runs, so a sink that resets the framer or feeds it again
        // finds it in a clean state.
        QByteArray message = std::exchange(m_pending, QByteArray());
        message.append(bytes.sliced(start, end - start));
        start = end + 1;
        if (!sink(message))
            return Result::Stopped;
    }
    m_pending.append(bytes.sliced(start));
    if (m_pending.size() > m_limit) {
        m_pending = QByteArray();
        return Result::Overflow;
    }
    return Result::Ok;
}

void PushFramer::reset()
{
    m_pending = QByteArray();
}

bool PushFramer::canFrame(QByteArrayView message)
{
    return !message.contains(kTerminator);
}

QByteArray PushFramer::frame(QByteArrayView message)
{
    QByteArray bytes;
    bytes.reserve(message.size() + 1);
    bytes.append(message);
    bytes.append(kTerminator);
    return bytes;
}

} // namespace lantu
