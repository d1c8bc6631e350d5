#pragma once

#include "platform/audio/PcmFormat.h"

#include <QByteArrayView>
#include <QSaveFile>

namespace lantu {

// Writes linear PCM into a CAF file: the "caff" head, a "desc" chunk (linear PCM, little-endian), a "free"
// chunk and a "data" chunk with its edit count, then the samples. The data chunk's size is written at
// finish(); the file appears whole when finish() succeeds and not at all otherwise. Owned by an
// AudioRecorder; main thread.
class CafWriter final
{
public:
    explicit CafWriter(const QString& path);
    Q_DISABLE_COPY_MOVE(CafWriter)

    bool open(const PcmFormat& format);
    bool append(QByteArrayView pcm);
    bool finish();
    qint64 audioBytes() const { return m_audioBytes; }
    QString errorString() const { return m_file.errorString(); }

    // Where the samples begin in every file of this writer.
    static constexpr qint64 kAudioOffset = 128;

private:
    QSaveFile m_file;
    qint64 m_audioBytes = 0;
    bool m_ok = false;
};

} // namespace lantu
