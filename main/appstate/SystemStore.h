// The system store "system2.stg": the main window's shortcut keys ("Accel"), the stored window
// layouts ("Window Layout"), the tone map of the MIDI output ports ("Tone Map") and the
// soft-synth tone-generator map ("SoftSynth TG Map"), one storage each, one stream per entry.
// Saving keeps a backup of the file until the part is written, puts it back when the write
// fails, and compacts the file afterwards.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/com/StorageInterfaces.h"
#include "platform/win32/Types.h"

struct IPlugScan;
class CMidiPortMap;

// A channel record: the tone-generator identifier, four words as a MIDI port keeps per channel.
using ChannelRecord = std::array<DWORD, 4>;

struct ToneMapEntry {
  std::string port;
  std::vector<ChannelRecord> channels;  // index 0..15 = MIDI channels 1..16
  void SetChannel(int index, const ChannelRecord& record);
  bool GetChannel(int index, ChannelRecord* out) const;
};

inline constexpr DWORD kSoftSynthVst = 4;

struct SoftSynthTGEntry {
  DWORD kind = kSoftSynthVst;
  BYTE id[16] = {};  // kind 4: the first word is the VST unique ID; else a GUID
  ChannelRecord channels[16] = {};
  DWORD UniqueId() const;
};

struct KeyCommand {
  BYTE flags = 0;
  WORD key = 0;
  WORD command = 0;
  std::string name;
};

struct KeyCommandGroup {
  std::string name;
  std::vector<KeyCommand> commands;
};

class CSystemStore {
 public:
  // `path` empty: "system2.stg" in $XDG_DATA_HOME/VELTRA/MERLUNE (made when missing), else in
  // `programFolder`.
  explicit CSystemStore(const std::string& path = {}, const std::string& programFolder = {});
  virtual ~CSystemStore() = default;
  const std::string& FilePath() const { return m_path; }
  static std::string DefaultFilePath(const std::string& programFolder);

  // TRUE when the file could be opened; adds an entry for every VST instrument of the scanner
  // that has none.
  BOOL LoadSoftSynthTGMap(IPlugScan* scanner);
  // Layouts, tone map and keys; FALSE (with one empty tone-map entry per output port) when the
  // file cannot be opened. `keysRead` tells whether shortcut keys came from the file.
  BOOL Load(const CMidiPortMap* outputs, bool* keysRead = nullptr);
  BOOL SaveKeyAssign() { return Save(0); }
  BOOL SaveLayouts() { return Save(1); }
  BOOL SaveToneMaps() { return Save(2); }
  BOOL Save(int part);

  const SoftSynthTGEntry* FindSoftSynth(DWORD uniqueId) const;
  void RefreshSoftSynths(IPlugScan* scanner, bool skipKnown);
  void ResetToneMapFromPorts(const CMidiPortMap* outputs);

  std::vector<KeyCommandGroup> m_keyGroups;
  std::vector<std::vector<BYTE>> m_layouts;  // each layout's record as its view stores it
  std::vector<ToneMapEntry> m_toneMap;
  std::vector<SoftSynthTGEntry> m_softSynths;

 protected:
  // Writes one part into the root storage; the storages it makes replace the old ones.
  virtual HRESULT WritePart(IStorage* root, int part);

 private:
  BOOL Compact();
  std::string m_path;
};
