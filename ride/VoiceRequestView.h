#pragma once

#include <QString>
#include <QtGlobal>

namespace lantu {

// What the voice request of the home screen (VoiceRequest) asks of the screen that shows it: to draw its
// overlay and level icon anew, to show its toasts, and to go on once a recording was confirmed. The home
// screen implements it and owns the request; calls come on the main thread.
class VoiceRequestView
{
public:
    VoiceRequestView() = default;
    virtual ~VoiceRequestView() = default;
    Q_DISABLE_COPY_MOVE(VoiceRequestView)

    // The overlay's state or the touch states of the navigation bar and the switch to text changed.
    virtual void voiceOverlayChanged() = 0;
    // The level icon to show while recording.
    virtual void voiceLevelChanged(const QString& imageName) = 0;
    // The shared toast of the application window: refusals and failed recordings.
    virtual void voiceWindowToast(const QString& text) = 0;
    // The queued toast in the screen's own view: results of the overlay's buttons.
    virtual void voiceViewToast(const QString& text) = 0;
    // A recording was confirmed and CnLoginInfo's audioFile holds it: on to the next step in voice mode.
    virtual void voiceConfirmed() = 0;
};

} // namespace lantu
