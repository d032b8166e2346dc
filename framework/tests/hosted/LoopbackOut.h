// The hosted song's sound through the real engine core to the first loopback MIDI device: the
// first track plays on a port of that device, and every message the device gets is kept. Made
// after HostedEditor's set-up, before the editor opens; released before the song goes.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/CoreMain.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/media/midi/MidiDevices.h"

namespace zep::fwtest {

class LoopbackOut {
 public:
  // The track plays on channel `channel` (0-15) through the loopback port; false when the
  // engine or the device cannot be had.
  bool Connect(CBrevanoDoc* doc, POSITION track, DWORD channel) {
    m_doc = doc;
    void* made = nullptr;
    if (com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &made) != S_OK) return false;
    m_core = static_cast<IEngineCore*>(made);
    auto& devices = media::MidiDevices::Instance();
    m_device = devices.FirstLoopback();
    if (m_core->SetMidiOutPortCount(m_device + 1) != S_OK || m_core->OpenMidiOut(m_device) != S_OK) return false;
    devices.SetLoopbackObserver([this](const media::MidiInput& in) {
      if (in.device != m_device) return;
      std::lock_guard<std::mutex> g(m_lock);
      m_heard.emplace_back(in.bytes, in.bytes + in.length);
    });
    MidiPortData d;
    d.type = PORT_DEVICE;
    d.name = "Loopback MIDI 1";
    d.device = static_cast<DWORD>(m_device);
    d.present = d.open = 1;
    const WORD port = doc->GetOutputPortMap()->AddPort(new CMidiPort(d));
    TrackData t;
    if (!port || !doc->GetTrackData(track, &t)) return false;
    t.port = port;
    t.channel = channel;
    if (!doc->BeginUndo("port")) return false;
    doc->SetTrackData(track, &t, FALSE);
    doc->EndUndo(TRUE);
    doc->SetEngine(m_core);
    return true;
  }
  ~LoopbackOut() { Release(); }
  void Release() {
    if (m_doc && m_core) m_doc->SetEngine(nullptr);
    media::MidiDevices::Instance().SetLoopbackObserver(nullptr);
    if (m_core) m_core->Release();
    m_core = nullptr;
    m_doc = nullptr;
  }
  // The messages heard once there are n (or after about two seconds), pumping the windows.
  std::vector<std::vector<BYTE>> Heard(size_t n) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_heard.size() >= n) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      AfxProcessEvents(10);
      AfxPumpPending();
    }
    std::lock_guard<std::mutex> g(m_lock);
    return m_heard;
  }
  void Forget() {
    std::lock_guard<std::mutex> g(m_lock);
    m_heard.clear();
  }

 private:
  CBrevanoDoc* m_doc = nullptr;
  IEngineCore* m_core = nullptr;
  int m_device = 0;
  std::mutex m_lock;
  std::vector<std::vector<BYTE>> m_heard;
};

}  // namespace zep::fwtest
