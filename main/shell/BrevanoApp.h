// Stand-in for the application object: the port maps, soft-synth channel settings and message
// boxes that the song document reads. The application shell replaces it.
#pragma once

#include <map>
#include <vector>

#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/SongWindow.h"

class CBrevanoApp : public ISongApp, public ISongMessageBox {
 public:
  CBrevanoApp();
  ~CBrevanoApp();

  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &m_midiOut : &m_midiIn; }
  CAudioPortMap* GetAudioPortMap(int index) override { return index ? &m_audio2 : &m_audio1; }
  const DWORD* FindSoftSynthChannels(DWORD id) override;
  // Answers queued by tests; IDOK when none is queued (no window to ask in).
  int ShowMessageBox(UINT stringId, UINT type) override;
  IPlugScan* GetPlugScan() override { return m_plugScan; }

  void QueueAnswer(int answer) { m_answers.push_back(answer); }
  std::vector<UINT> m_askedStrings;
  std::map<DWORD, std::vector<DWORD>> m_softSynths;  // id -> 64 values
  IPlugScan* m_plugScan = nullptr;

 private:
  CMidiPortMap m_midiOut, m_midiIn;
  CAudioPortMap m_audio1, m_audio2;
  std::vector<int> m_answers;
};
