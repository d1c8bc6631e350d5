/*
 * Looks for the multimedia library among the candidate paths, resolves its two C entry points by
 * name and uses them to make the audio devices and the sound effect player. If none loads, it
 * hands out UnavailableAudioDevices and no player. The host table gives the module the app's
 * Scheduler for deferred and cancelled tasks. shared() builds one instance per process on first
 * use.
 */
#include "platform/audio/MultimediaModule.h"

#include "platform/AppPaths.h"
#include "platform/Scheduler.h"
#include "platform/audio/Logging.h"
#include "platform/audio/UnavailableAudioDevices.h"

#include <QFileInfo>
#include <QLibrary>

namespace lantu {

namespace {

const QString kModuleFile = QStringLiteral("liblantu_multimedia.so");
const char kCreateDevicesSymbol[] = "lantu_create_audio_devices";
const char kCreatePlayerSymbol[] = "lantu_create_sound_effect_player";

void soon(QObject* owner, std::function<void()> task)
{
    Scheduler::instance()->singleShot(0, owner, std::move(task));
}

void cancelAll(const QObject* owner)
{
    Scheduler::instance()->cancelAll(owner);
}

// The module reaches the app's Scheduler only through these two function pointers.
const AudioModuleHost kHost { &soon, &cancelAll };

} // namespace

MultimediaModule::MultimediaModule(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        QLibrary module(candidate);
        // The objects it made may outlive any handle to it, and Qt Multimedia keeps threads of its own.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        m_createDevices = reinterpret_cast<CreateDevices>(module.resolve(kCreateDevicesSymbol));
        m_createPlayer = reinterpret_cast<CreatePlayer>(module.resolve(kCreatePlayerSymbol));
        // Both entries must resolve; a library with only one is skipped and the next candidate
        // tried.
        if (isLoaded())
            return;
        qCWarning(lcAudio).noquote() << "the multimedia module" << candidate << "did not load:" << module.errorString();
    }
    // Clears a half-resolved pair left by the last candidate, so isLoaded() is false.
    m_createDevices = nullptr;
    m_createPlayer = nullptr;
    qCWarning(lcAudio) << "no multimedia module: no audio input or output, sounds stay silent";
}

bool MultimediaModule::isLoaded() const
{
    return m_createDevices && m_createPlayer;
}

std::unique_ptr<AudioDevices> MultimediaModule::createAudioDevices() const
{
    if (!isLoaded())
        return std::make_unique<UnavailableAudioDevices>();
    // The caller takes ownership of the object the module allocated.
    return std::unique_ptr<AudioDevices>(m_createDevices(&kHost));
}

std::unique_ptr<SoundEffectPlayer> MultimediaModule::createSoundEffectPlayer() const
{
    if (!isLoaded())
        return nullptr;
    return std::unique_ptr<SoundEffectPlayer>(m_createPlayer());
}

const MultimediaModule& MultimediaModule::shared()
{
    // A function-local static, built once on the first call; C++ makes its initialisation
    // thread-safe.
    static const MultimediaModule module(moduleCandidates());
    return module;
}

QStringList MultimediaModule::moduleCandidates()
{
    return AppPaths::moduleCandidates(kModuleFile, QStringLiteral(LANTU_MULTIMEDIA_MODULE));
}

} // namespace lantu
