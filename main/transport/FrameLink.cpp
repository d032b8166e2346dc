/*
 * Connects the main window and the engine to the song document. Posted messages reach
 * HandleFrameMessage, which picks a document call by wParam and may hand back a string identifier
 * for the caller to show. The display timer extends recording blocks only during playback.
 * BuildPortMaps turns the engine's named devices into port entries.
 */
#include "main/transport/FrameLink.h"

#include "interfaces/EngineCore.h"
#include "main/song/PortMap.h"
#include "main/song/TaskMemory.h"
#include "platform/com/Com.h"

namespace zep::transport {

namespace {
constexpr LPARAM kNoMessage = 0x20000000;
constexpr int kOverload = 0x40000000;
}  // namespace

bool HandleFrameMessage(CBrevanoDoc* doc, UINT message, WPARAM wParam, LPARAM lParam, UINT* warning) {
  if (warning) *warning = 0;
  if (!doc) return false;
  if (message == WM_DOC_DEFERRED) {
    switch (wParam) {
      case 0: doc->DeliverRecordInput(); return true;
      case 1: doc->DeliverPluginEvent(); return true;
      case 2: doc->SetTransportMode(static_cast<DWORD>(lParam)); return true;
      case 3: doc->CreateRecordingBlocks(); return true;
      case 6: doc->ApplyRemoteTrackArming(); return true;
      default: return false;
    }
  }
  if (message != WM_AUDIO_STATUS) return false;
  int id = 0;
  switch (wParam) {
    case 0:
      doc->SetTransportMode(0);
      // The transport is already stopped here, so kNoMessage or a failed lookup only means that
      // *warning stays 0.
      if (lParam != kNoMessage && doc->GetStatusMessage(static_cast<int>(lParam), &id) && warning)
        *warning = static_cast<UINT>(id);
      return true;
    case 2:
      // An overload that arrives with both bits clear changes no mode but is still reported.
      if (doc->GetTransportFlags() & 3) doc->SetTransportMode(0);
      if (doc->GetStatusMessage(kOverload, &id) && warning) *warning = static_cast<UINT>(id);
      return true;
    case 5: doc->ReopenAudioClient(); return true;
    default: return false;
  }
}

void OnDisplayTimer(CBrevanoDoc* doc) {
  if (doc && (doc->GetTransportFlags() & MPTRANSPORT_PLAY)) doc->UpdateRecordingBlocks();
}

void BuildPortMaps(IEngineCore* engine, CMidiPortMap* outputs, CMidiPortMap* inputs) {
  if (!engine) return;
  auto fill = [](CMidiPortMap* map, INT count, auto name, auto open) {
    if (!map) return;
    for (INT i = 0; i < count; ++i) {
      LPWSTR wide = nullptr;
      // A device without a name is skipped and not opened, yet d.device keeps the engine's index:
      // if name 1 of 3 fails, the map gets devices 0 and 2.
      if (FAILED(name(i, &wide)) || !wide) continue;
      MidiPortData d;
      d.type = PORT_DEVICE;
      d.name = WideToAnsi(wide);
      CoTaskMemFree(wide);
      d.device = static_cast<DWORD>(i);
      d.present = 1;
      // A device that fails to open is still listed, with open set to 0.
      d.open = SUCCEEDED(open(i)) ? 1 : 0;
      map->AddPort(new CMidiPort(d));
    }
  };
  INT outs = 0, ins = 0;
  engine->GetMidiOutCount(&outs);
  engine->GetMidiInCount(&ins);
  engine->SetMidiOutPortCount(outs);
  engine->SetMidiInPortCount(ins);
  fill(outputs, outs, [&](INT i, LPWSTR* n) { return engine->GetMidiOutName(static_cast<UINT>(i), n); },
       [&](INT i) { return engine->OpenMidiOut(i); });
  fill(inputs, ins, [&](INT i, LPWSTR* n) { return engine->GetMidiInName(static_cast<UINT>(i), n); },
       [&](INT i) { return engine->OpenMidiIn(i); });
}

}  // namespace zep::transport
