// MIDI and audio ports and the maps from port numbers to them. The application keeps the
// machine's ports; every song keeps copies and stores its MIDI output map in the song file.
#pragma once

#include <map>
#include <string>

#include "main/song/SongArchive.h"
#include "platform/afx/Object.h"

inline constexpr DWORD PORT_DEVICE = 1;      // a MIDI device of the system
inline constexpr DWORD PORT_INSTRUMENT = 2;  // a plug-in instrument

struct MidiPortData {
  DWORD type = PORT_DEVICE;
  std::string name;
  DWORD device = 0;
  DWORD subIndex = 0;
  DWORD present = 0;
  DWORD open = 0;
  DWORD channels[16][4] = {};
  GUID portId = GUID_NULL;
  DWORD latency = 0;
  DWORD portWord = 0;  // the mixer's word for the port (MIXERHOST_SETPORTWORD); timing ignores it
  DWORD listing = 0;   // non-zero: a software port listed before the other software ports
  DWORD pluginKind = 0;
  GUID pluginId = GUID_NULL;
};
void InitMidiPortData(MidiPortData& data);
std::string FormatPortDisplayName(const MidiPortData& data);
std::string GuidToText(const GUID& g);
bool TextToGuid(const std::string& text, GUID* out);

class CMidiPort : public CObject {
  DECLARE_SERIAL(CMidiPort)

 public:
  CMidiPort() = default;
  explicit CMidiPort(const MidiPortData& d) : m_data(d) {}
  int GetChannelData(unsigned channel, DWORD out[4]) const;
  int SetChannelData(unsigned channel, const DWORD values[4]);
  std::string GetName() const { return m_data.name; }
  bool IsUsable(DWORD typeMask) const { return (m_data.type & typeMask) && m_data.present && m_data.open; }
  void Serialize(CArchive& ar) override;
  void Store(SongArchiveWriter& ar) const;
  void Load(SongArchiveReader& ar);
  MidiPortData m_data;
};

class CMidiPortMap {
 public:
  CMidiPortMap() = default;
  ~CMidiPortMap() { DeleteAll(); }
  CMidiPortMap(const CMidiPortMap&) = delete;
  CMidiPortMap& operator=(const CMidiPortMap&) = delete;

  CMidiPort* Lookup(WORD key) const;
  int GetCount() const { return static_cast<int>(m_ports.size()); }
  BOOL IsPortUsable(WORD key, DWORD typeMask) const;
  int CountUsablePorts(DWORD typeMask) const;
  WORD GetUsablePortKey(int n, DWORD typeMask) const;
  WORD GetUsablePortData(int n, DWORD typeMask, MidiPortData* out) const;
  int GetUsablePortIndex(WORD key, DWORD typeMask, int* n) const;
  int GetPortData(WORD key, MidiPortData* out) const;
  WORD AddPort(CMidiPort* port);  // takes the port; 0 on failure (the port is deleted)
  int RemovePort(WORD key, BOOL deleteIt);
  void CopyFrom(const CMidiPortMap& source);
  DWORD NextInstrumentSubIndex(const std::string& name) const;
  void TrimTrailingUnusable();
  DWORD MaxLatency() const;
  WORD FirstFreeKey() const;
  void DeleteAll();
  const std::map<WORD, CMidiPort*>& Ports() const { return m_ports; }
  // The "Port" stream form; storing trims the unusable ports at the end first.
  void Serialize(CArchive& ar);

 private:
  std::map<WORD, CMidiPort*> m_ports;
};
void DeletePortMapContents(CMidiPortMap& map);
// Marks the document's device ports absent, then adds copies of every application port.
void MergePortMap(CMidiPortMap& doc, const CMidiPortMap& app);

struct AudioPortData {
  DWORD type = 1;
  DWORD device = 0;
  DWORD index = 0;
  std::string name;
  DWORD present = 0;
  DWORD open = 0;
};

class CAudioPort : public CObject {
  DECLARE_SERIAL(CAudioPort)

 public:
  CAudioPort() = default;
  explicit CAudioPort(const AudioPortData& d) : m_data(d) {}
  std::string GetName() const { return m_data.name; }
  void Serialize(CArchive& ar) override;
  void Store(SongArchiveWriter& ar) const;
  void Load(SongArchiveReader& ar);
  AudioPortData m_data;
};

class CAudioPortMap {
 public:
  CAudioPortMap() = default;
  ~CAudioPortMap() { DeleteAll(); }
  CAudioPortMap(const CAudioPortMap&) = delete;
  CAudioPortMap& operator=(const CAudioPortMap&) = delete;

  WORD AddPort(CAudioPort* port);
  void CopyFrom(const CAudioPortMap& source);
  int GetPortByIndex(DWORD index, AudioPortData* out) const;
  int GetCount() const { return static_cast<int>(m_ports.size()); }
  void DeleteAll();
  const std::map<WORD, CAudioPort*>& Ports() const { return m_ports; }

 private:
  std::map<WORD, CAudioPort*> m_ports;
};
void MergeAudioPortMap(CAudioPortMap& doc, const CAudioPortMap& app);
