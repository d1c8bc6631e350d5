/*
 * Makes scripted ends from the current settings and counts them. Outputs append to m_played
 * through a lambda holding this, so the devices must outlive them.
 */
#include "platform/audio/ScriptedAudioDevices.h"

#include "platform/audio/ScriptedAudioInput.h"
#include "platform/audio/ScriptedAudioOutput.h"

namespace lantu {

std::unique_ptr<AudioInput> ScriptedAudioDevices::createInput()
{
    ++m_inputsMade;
    return std::make_unique<ScriptedAudioInput>(m_inputPcm, m_hasInput);
}

std::unique_ptr<AudioOutput> ScriptedAudioDevices::createOutput()
{
    ++m_outputsMade;
    return std::make_unique<ScriptedAudioOutput>(
        m_hasOutput, m_outputFailsAfterMs, [this](const QByteArray& pcm) { m_played.append(pcm); });
}

} // namespace lantu
