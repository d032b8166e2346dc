// What the application and its main frame do for the transport: the frame's handling of the
// deferred calls and audio status words the transport posts, and the MIDI port maps built from
// the engine core's device list.
#pragma once

#include "main/song/BrevanoDoc.h"

struct IEngineCore;
class CMidiPortMap;

namespace zep::transport {

// WM_USER+110 codes the transport handles.
inline constexpr UINT WM_AUDIO_STATUS = 0x0400 + 110;

// Runs a posted message on the user-interface thread for the active document: WM_DOC_DEFERRED
// codes 0 and 1 (one recorded input or plug-in event to the recorder), 2 (transport mode), 3
// (the recording blocks) and 6 (track arming), WM_USER+110 code 0 (stop, the status word's
// message), 2 (overload stop) and 5 (reopen the audio device). False when the message is not
// one of them; *warning takes the string identifier to show, 0 for none.
bool HandleFrameMessage(CBrevanoDoc* active, UINT message, WPARAM wParam, LPARAM lParam, UINT* warning);

// The main frame's 20 ms display timer: recording blocks grow with the recorded audio.
void OnDisplayTimer(CBrevanoDoc* doc);

// Fills the application's MIDI port maps from the engine's device list: one device port per
// output and input, opened through the engine (open only when the engine could open it).
void BuildPortMaps(IEngineCore* engine, CMidiPortMap* outputs, CMidiPortMap* inputs);

}  // namespace zep::transport
