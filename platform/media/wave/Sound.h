// System sounds: PlaySound plays a RIFF WAVE file, named by its path, on a wave output device,
// either in the background or to its end. One sound plays at a time; a new one stops the one
// playing unless asked not to.
#pragma once

#include "platform/media/wave/Wave.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

inline constexpr DWORD SND_SYNC = 0x0, SND_ASYNC = 0x1, SND_NODEFAULT = 0x2, SND_NOSTOP = 0x10,
                       SND_NOWAIT = 0x2000, SND_FILENAME = 0x20000;

// Plays the file `sound` (SND_FILENAME; no other kind of name is known here) on the sound
// device, in the background with SND_ASYNC, else to its end; a null `sound` stops the sound
// that plays. FALSE, playing nothing, when the file cannot be read or is not a WAVE form the
// device plays, when no output device exists, and with SND_NOSTOP while a sound plays. There is
// no default sound, so SND_NODEFAULT changes nothing; SND_NOWAIT neither, as the device never
// waits.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);

namespace zep::media {
// The wave output device system sounds play on; the first one unless set.
void SetSoundDevice(UINT device);
bool IsSoundPlaying();
// The sounds started since the program began.
int SoundsStarted();
}  // namespace zep::media

ZEP_PUBLIC_END(zep_media)
