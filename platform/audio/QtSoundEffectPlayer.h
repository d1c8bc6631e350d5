#pragma once

#include "platform/audio/SoundEffectPlayer.h"

#include <QHash>
#include <QObject>

QT_BEGIN_NAMESPACE
class QSoundEffect;
QT_END_NAMESPACE

namespace lantu {

// Short sounds through Qt Multimedia's sound effects, one effect per file, made the first time the file
// plays: the sound player the multimedia module makes. Main thread only.
class QtSoundEffectPlayer final : public SoundEffectPlayer
{
public:
    QtSoundEffectPlayer() = default;
    ~QtSoundEffectPlayer() override;

    bool hasOutput() const override;
    void play(const QString& path) override;

private:
    QObject m_context;
    QHash<QString, QSoundEffect*> m_effects;
};

} // namespace lantu
