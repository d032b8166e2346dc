// The tempo, meter and key maps derived from the conductor track's meta events, the entry
// records, and the meta-event helpers they are built with.
#pragma once

#include <vector>

#include "main/song/SongEvent.h"

class CBlock;

inline constexpr DWORD kDefaultTempo = 500000;
inline constexpr DWORD kMinTempo = 200000;
inline constexpr DWORD kMaxTempo = 15000000;
DWORD ClampTempo(DWORD tempo);

BOOL IsTempoEvent(const EventFields* ev);
DWORD GetTempoFromEvent(const EventFields* ev);
void SetTempoInEventData(DWORD tempo, BYTE* data);
BOOL IsMeterEvent(const EventFields* ev);
BOOL IsValidMeterEvent(const EventFields* ev);
BOOL IsKeySigEvent(const EventFields* ev);

struct TempoEntry {
  int tick = 0;
  DWORD tempo = kDefaultTempo;  // microseconds per quarter, within the clamp range
  int64_t time = 0;             // real time at which the tick is reached
};
struct MeterEntry {
  int tick = 0;
  int measure = 1;
  int ticksPerMeasure = 3840;
  int ticksPerBeat = 960;
  BYTE numerator = 4;
  BYTE power = 2;
};
struct KeyEntry {
  int tick = 0;
  DWORD key = 0;  // sharps/flats byte * 256 + minor flag
};
struct MusicalPosition {
  int measure = 1;
  int beat = 1;
  int tick = 0;
};

void InitTempoEntry(TempoEntry* e);
void InitMeterEntry(MeterEntry* e);
// Default record, then tick, numerator, power and derived counts for a meter event with a
// non-zero numerator.
void MeterEntryFromEvent(const EventFields* ev, MeterEntry* e);

class CTempo {
 public:
  void SetEntry(const TempoEntry& e);
  BOOL SetFromEvent(const EventFields* ev);
  TempoEntry m_entry;
};
class CMeter {
 public:
  BOOL SetFromEvent(const EventFields* ev);
  MeterEntry m_entry;
};
class CKeySig {
 public:
  BOOL SetFromEvent(const EventFields* ev);
  KeyEntry m_entry;
};

// Meter map with dense indexes in conductor-event order. File readers build private ones.
class CMeterMap {
 public:
  BOOL Rebuild(const CBlock* block);
  void DeleteAll() { m_entries.clear(); }
  int GetIndexAtTick(int tick) const;
  BOOL GetEntry(int n, MeterEntry* e) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const std::vector<MeterEntry>& Entries() const { return m_entries; }

 private:
  std::vector<MeterEntry> m_entries;
};

void MeterMapTickToMeasure(const CMeterMap& map, int tick, MusicalPosition* pos, MeterEntry* entry);
int MeterMapMeasureToTick(const CMeterMap& map, const MusicalPosition& pos);

// Tempo map: entries in conductor-event order with their real start times.
struct CTempoMap {
  std::vector<TempoEntry> entries;
};
struct CKeyMap {
  std::vector<KeyEntry> entries;
};
