/*
 * Maps each existing sound file to a fresh id counted up from 1, so 0 stays kNoSound, and counts
 * each play of a known id before handing it to the virtual play.
 */
#include "platform/SystemSound.h"

#include "platform/InstanceSlot.h"

#include <QFile>

namespace lantu {

namespace {

InstanceSlot<SystemSound>& slot()
{
    static InstanceSlot<SystemSound> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

SystemSound::SoundId SystemSound::createSystemSoundId(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return kNoSound;
    const SoundId id = m_next++;
    m_paths.insert(id, path);
    return id;
}

void SystemSound::playSystemSound(SoundId id)
{
    // Unknown ids, kNoSound included, neither count nor play.
    if (!m_paths.contains(id))
        return;
    m_plays[id] += 1;
    play(id);
}

SystemSound* SystemSound::instance()
{
    return slot().get();
}

void SystemSound::setInstance(SystemSound* sound)
{
    slot().set(sound);
}

} // namespace lantu
