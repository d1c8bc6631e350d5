#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

namespace lantu {

// Short sounds the app plays without waiting for them (the phone's system sounds): a sound file becomes an
// id once, and the id is played as often as needed. This base plays nothing and counts the plays (what
// tests install, and what runs where no player was installed); the process installs the QtMultimedia
// player (platform/sound) at start. Main thread only.
class SystemSound
{
public:
    using SoundId = quint32;
    // What a missing sound file gives; playing it does nothing.
    static constexpr SoundId kNoSound = 0;

    SystemSound() = default;
    virtual ~SystemSound() = default;
    Q_DISABLE_COPY_MOVE(SystemSound)

    // A file path or a resource path (":/sounds/msg_in.wav").
    SoundId createSystemSoundId(const QString& path);
    void playSystemSound(SoundId id);
    int playCount(SoundId id) const { return m_plays.value(id); }
    QString pathOf(SoundId id) const { return m_paths.value(id); }

    static SystemSound* instance();
    static void setInstance(SystemSound* sound);

protected:
    virtual void play(SoundId) { }

private:
    QHash<SoundId, QString> m_paths;
    QHash<SoundId, int> m_plays;
    SoundId m_next = 1;
};

} // namespace lantu
