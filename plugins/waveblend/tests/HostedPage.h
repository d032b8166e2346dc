// The audio mixer's main page as the program's tests show it: the song's mixer linked as the song
// links it, the page in a window of the test's, the audio ports the program would list, and
// the mouse messages the page's views take.
#pragma once

#include <dlfcn.h>

#include <string>

#include "interfaces/MPClient.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Persist.h"
#include "platform/com/storage/Storage.h"

namespace waveblendtest {

// The audio devices' ports as the program lists them: inputs first, then outputs.
class App : public ISongApp {
 public:
  void AddPorts(int which, int count, const char* device = nullptr) {
    for (int i = 0; i < count; ++i) {
      AudioPortData d;
      d.index = static_cast<DWORD>(i);
      d.name = device ? device : which ? "out" : "in";
      d.present = d.open = 1;
      m_audio[which].AddPort(new CAudioPort(d));
    }
  }
  // A port of the device switched off (not usable).
  void Close(int which, int index) {
    for (const auto& [key, port] : m_audio[which].Ports())
      if (port->m_data.index == static_cast<DWORD>(index)) port->m_data.open = 0;
  }
  CMidiPortMap* GetMidiPortMap(bool) override { return nullptr; }
  CAudioPortMap* GetAudioPortMap(int which) override { return &m_audio[which ? 1 : 0]; }
  const DWORD* FindSoftSynthChannels(DWORD) override { return nullptr; }
  IPlugScan* GetPlugScan() override { return m_scan; }
  IPlugScan* m_scan = nullptr;
  std::string GetDefaultAudioMixer() override { return {}; }
  // The scanner's instruments a song's mixer is given as it connects.
  std::vector<DWORD> GetDefaultSoftSynths() override { return m_defaultSynths; }
  std::vector<DWORD> m_defaultSynths;

 private:
  CAudioPortMap m_audio[2];
};

// A press and release of the left button at a point of a window, then a drag from one point to
// another (each a message the window takes at once).
inline void Click(HWND w, CPoint at) {
  ::SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}
inline void Drag(HWND w, CPoint from, CPoint to, int steps = 5) {
  ::SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  for (int i = 1; i <= steps; ++i) {
    const CPoint at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    ::SendMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  }
  ::SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// The song's mixer linked as the song links it: found, told the format, started.
inline IMPMixerClient* LinkSongMixer(CBrevanoDoc& doc) {
  if (!doc.FindMixer() || !doc.SendMixerHostInfo()) return nullptr;
  IMPMixerClient* mixer = doc.GetMixerClient();
  return mixer && mixer->Start() == S_OK ? mixer : nullptr;
}

// The mixer's state as the song saves it (which leaves nothing unsaved), loaded by the mixer of
// a new song, which is started; null when any step fails.
inline IMPMixerClient* SaveAndReopen(IMPMixerClient* mixer, CBrevanoDoc& reopened) {
  IPersistStream* persist = nullptr;
  IStream* state = nullptr;
  if (mixer->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)) != S_OK) return nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &state);
  const HRESULT saved = state ? persist->Save(state, TRUE) : E_FAIL;
  persist->Release();
  IMPMixerClient* again = saved == S_OK && reopened.FindMixer() && reopened.SendMixerHostInfo() ? reopened.GetMixerClient() : nullptr;
  if (again && again->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)) == S_OK) {
    LARGE_INTEGER zero{};
    state->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (persist->Load(state) != S_OK) again = nullptr;
    persist->Release();
  }
  if (state) state->Release();
  return again && again->Start() == S_OK ? again : nullptr;
}

// The mixer's main page shown in a window of the test, as the program's plug-in frame shows
// it; closed again when it goes.
struct ShownPage {
  bool Show(IMPMixerClient* mixer, void* module) {
    constexpr GUID kPageClass = {0xA3F93C81, 0xEB9D, 0x11D4, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
    if (CoCreateInstance(kPageClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&object)) != S_OK)
      return false;
    IUnknown* doc = mixer;
    const RECT r{0, 0, 500, 600};
    if (object->SetObjects(1, &doc) != S_OK ||
        !host.CreateEx(0, AfxRegisterWndClass(0), "Audio Mixer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 520, 640), nullptr, 0) ||
        object->Activate(host.m_hWnd, &r, FALSE) != S_OK)
      return false;
    auto views = reinterpret_cast<BOOL (*)(HWND, HWND*, HWND*)>(dlsym(module, "ZepWaveBlendViews"));
    if (!views || !views(host.m_hWnd, &channels, &master)) return false;
    page = ::GetParent(::GetParent(channels));
    return true;
  }
  ~ShownPage() {
    if (!object) return;
    object->Deactivate();
    object->SetObjects(0, nullptr);
    object->Release();
    if (host.GetSafeHwnd()) host.DestroyWindow();
  }
  IPropertyPage* object = nullptr;
  CWnd host;
  HWND channels = nullptr, master = nullptr, page = nullptr;
};

}  // namespace waveblendtest
