#pragma once

#include "platform/audio/AudioDevices.h"

#include <QByteArray>
#include <QString>

namespace lantu {

// Audio ends for tests, driven by the Scheduler: install with AudioDevices::setInstance(). Inputs made from
// it capture the PCM set here and then silence; outputs collect what they play. Either side can be made to
// have no device, and outputs to fail while playing. Main thread only; outlives the ends it makes.
class ScriptedAudioDevices final : public AudioDevices
{
public:
    ScriptedAudioDevices() = default;

    std::unique_ptr<AudioInput> createInput() override;
    std::unique_ptr<AudioOutput> createOutput() override;
    bool hasInput() const override { return m_hasInput; }
    QString defaultOutputName() const override { return m_outputName; }

    void setInputPcm(const QByteArray& pcm) { m_inputPcm = pcm; }
    void setHasInput(bool hasInput) { m_hasInput = hasInput; }
    void setHasOutput(bool hasOutput) { m_hasOutput = hasOutput; }
    void setOutputName(const QString& name) { m_outputName = name; }
    // Outputs made from now on stop working after playing this long; -1: never.
    void setOutputFailsAfterMs(qint64 ms) { m_outputFailsAfterMs = ms; }

    // Everything every output has played, in order.
    const QByteArray& played() const { return m_played; }
    int inputsMade() const { return m_inputsMade; }
    int outputsMade() const { return m_outputsMade; }

private:
    QByteArray m_inputPcm;
    bool m_hasInput = true;
    bool m_hasOutput = true;
    qint64 m_outputFailsAfterMs = -1;
    QString m_outputName;
    QByteArray m_played;
    int m_inputsMade = 0;
    int m_outputsMade = 0;
};

} // namespace lantu
