// The application side a song reads: its own MIDI port maps (numbered apart from the song's),
// the remote-control set-up of the current mode and, when the test gives one, the transport
// profile. Installed for the test's lifetime.
#pragma once

#include <string>
#include <vector>

#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/TransportSettings.h"

namespace transporttest {

class TestSongApp : public ISongApp {
 public:
  TestSongApp() : m_before(GetSongApp()) { SetSongApp(this); }
  ~TestSongApp() { SetSongApp(m_before); }
  TestSongApp(const TestSongApp&) = delete;
  TestSongApp& operator=(const TestSongApp&) = delete;

  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &outputs : &inputs; }
  CAudioPortMap* GetAudioPortMap(int) override { return nullptr; }
  const DWORD* FindSoftSynthChannels(DWORD) override { return nullptr; }
  IPlugScan* GetPlugScan() override { return nullptr; }
  BOOL GetRemoteSetup(DWORD* kind, DWORD* length, const void** data) override {
    if (!remoteStored) return FALSE;
    *kind = remoteKind;
    *length = static_cast<DWORD>(remoteBlock.size());
    *data = remoteBlock.empty() ? nullptr : remoteBlock.data();
    return TRUE;
  }
  BOOL GetTransportProfile(AppTransportProfile* out) override {
    if (!profileStored) return FALSE;
    *out = profile;
    return TRUE;
  }
  // A present, open port of that name; its number in the application's map.
  static WORD Add(CMidiPortMap& map, const std::string& name) {
    MidiPortData d;
    d.name = name;
    d.present = d.open = 1;
    return map.AddPort(new CMidiPort(d));
  }

  CMidiPortMap inputs, outputs;
  bool remoteStored = false;
  DWORD remoteKind = 0;
  std::vector<BYTE> remoteBlock;
  bool profileStored = false;
  AppTransportProfile profile;

 private:
  ISongApp* m_before;
};

}  // namespace transporttest
