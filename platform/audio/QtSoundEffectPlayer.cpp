/*
 * Caches one QSoundEffect per path, parented to m_context, so they are deleted with the player.
 * hasOutput() checks only that some output exists.
 */
#include "platform/audio/QtSoundEffectPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace lantu {

// The effects are children of m_context and go with it.
QtSoundEffectPlayer::~QtSoundEffectPlayer() = default;

bool QtSoundEffectPlayer::hasOutput() const
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void QtSoundEffectPlayer::play(const QString& path)
{
    QSoundEffect* effect = m_effects.value(path);
    if (!effect) {
        effect = new QSoundEffect(&m_context);
        // A ':' path is a Qt resource, so ":/sounds/x.wav" becomes "qrc:/sounds/x.wav"; any other
        // path is a local file.
        effect->setSource(
            path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path));
        m_effects.insert(path, effect);
    }
    effect->play();
}

} // namespace lantu
