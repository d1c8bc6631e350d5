/*
 * Imitates a microphone. start() makes a PcmPipe and a repeating 20 ms Scheduler task with the
 * pipe as its owner. Each tick pushes the next slice of the scripted PCM, padded with zeros to a
 * full period, and the push emits readyRead. stop() drops the pipe.
 */
#include "platform/audio/ScriptedAudioInput.h"

#include "platform/Scheduler.h"

#include <QIODevice>

namespace lantu {

namespace {

constexpr qint64 kPeriodMs = 20;

// What is written comes out in order on read; readyRead tells that more has come.
class PcmPipe final : public QIODevice
{
public:
    // Opened at once so reads work; writes are refused, and bytes come in only through push().
    PcmPipe() { open(QIODevice::ReadOnly); }

    void push(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        Q_EMIT readyRead();
    }
    bool isSequential() const override { return true; }
    // Adds QIODevice's own buffer, which reading may have filled.
    qint64 bytesAvailable() const override { return m_bytes.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size());
        std::copy_n(m_bytes.constData(), count, data);
        m_bytes.remove(0, count);
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

} // namespace

ScriptedAudioInput::ScriptedAudioInput(QByteArray pcm, bool available)
    : m_pcm(std::move(pcm))
    , m_available(available)
{
}

ScriptedAudioInput::~ScriptedAudioInput() = default;

QIODevice* ScriptedAudioInput::start(const PcmFormat& format)
{
    stop();
    if (!m_available)
        return nullptr;
    auto pipe = std::make_unique<PcmPipe>();
    // 8000 Hz mono 16-bit is 16000 bytes a second, so 320 bytes every 20 ms.
    const qsizetype perPeriod = qsizetype(format.bytesPerSecond()) * kPeriodMs / 1000;
    Scheduler::instance()->repeating(kPeriodMs, pipe.get(), [this, perPeriod] { deliver(perPeriod); });
    m_pipe = std::move(pipe);
    return m_pipe.get();
}

void ScriptedAudioInput::stop()
{
    m_pipe.reset();
}

void ScriptedAudioInput::deliver(qsizetype bytes)
{
    // mid() past the end gives fewer bytes or none; the padding keeps every period full length, so
    // silence follows the script.
    QByteArray chunk = m_pcm.mid(m_delivered, bytes);
    m_delivered += chunk.size();
    chunk.append(bytes - chunk.size(), '\0');
    static_cast<PcmPipe*>(m_pipe.get())->push(chunk);
}

} // namespace lantu
