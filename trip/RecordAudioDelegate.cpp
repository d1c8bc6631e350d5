/*
 * Empty defaults, so a receiver overrides only the events it needs.
 */
#include "trip/RecordAudioDelegate.h"

namespace lantu {

void RecordAudioDelegate::PlayStart() { }

void RecordAudioDelegate::PlayStop() { }

void RecordAudioDelegate::PlayError() { }

} // namespace lantu
