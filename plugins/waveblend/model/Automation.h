// Mixer automation: the user's moves of strip parameters recorded into the song as control
// changes on each strip's MIDI port, and the events the song plays to those ports applied to the
// strips. One CMixAutomation per document follows the transport and keeps a CStripAutomation per
// strip port; each parameter being written has a CAutomationLane that replaces the old events of
// the recorded range, makes the track "Audio Mixer Automation" when there is none and ramps back
// to the older automation at the end of a touch.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/MPAttach.h"
#include "interfaces/MPTypes.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixer {

class CMixer;
class CMixerStrip;
class CMixAutomation;
class CStripAutomation;

// Automation modes of a strip.
enum AutomationMode : int { kAutoOff = 0, kAutoRead = 1, kAutoTouch = 2, kAutoLatch = 3 };

// The host song as the automation reads and writes it (the document's host access). Walks and
// writes answer false when the host refuses; writes happen only inside an open edit.
class AutomationSong {
 public:
  virtual ~AutomationSong() = default;
  virtual bool SongPosition(int64_t* ticks) = 0;
  virtual bool SongTransport(DWORD* bits) = 0;
  virtual bool SongLoop(int64_t* start, int64_t* end) = 0;
  virtual bool OpenRead() = 0;
  virtual void CloseRead() = 0;
  virtual bool OpenEdit(const std::string& name) = 0;
  virtual void CloseEdit(bool commit) = 0;
  // Whether the document's own edit is open (the song's edit notices are then its own).
  virtual bool OwnEditOpen() = 0;
  // The named undo step that takes in every edit until it is closed.
  virtual bool SetUndoGroup(bool open, const std::string& name) = 0;
  virtual bool TicksToReal(int64_t ticks, int64_t* real) = 0;
  virtual bool RealToTicks(int64_t real, int64_t* ticks) = 0;
  // The song ticks of one tick of the position display.
  virtual int64_t DisplayTick() = 0;
  // The number that marks the mixer's automation tracks in the song: the document's, taken on
  // first use (FindFreeTrackNumber) and kept with the song.
  virtual int GetFreeTrackNumber() = 0;
  // A track's info settings (false when the host gives none); written back whole.
  virtual bool GetTrackInfo(POSITION track, MPTRACKTAIL* info) = 0;
  virtual bool SetTrackInfo(POSITION track, const MPTRACKTAIL& info) = 0;
  // Tracks (filter as the host takes it); the record's name and attachment are freed by the walk.
  virtual bool FirstTrack(POSITION* track, _MPTRACKINFO* rec, DWORD filter) = 0;
  virtual bool NextTrack(POSITION* track, _MPTRACKINFO* rec, DWORD filter) = 0;
  virtual bool FirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, DWORD filter) = 0;
  virtual bool NextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, DWORD filter) = 0;
  virtual bool ReadBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec) = 0;
  // Control changes of a block, times relative to the block in ticks.
  virtual bool FirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec) = 0;
  virtual bool NextEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec) = 0;
  // The event's time is in song ticks; the host makes it block-relative.
  virtual bool InsertEvent(POSITION track, POSITION block, const tagMPEVENT& rec, POSITION* event) = 0;
  virtual bool DeleteEvent(POSITION track, POSITION block, POSITION event) = 0;
  virtual bool InsertBlock(POSITION track, POSITION* block, const _MPBLOCKINFO& rec) = 0;
  // A new MIDI track on the port named as given.
  virtual bool InsertAutomationTrack(int port, const std::string& name, POSITION* track) = 0;
  virtual bool SetTrackPort(POSITION track, int port) = 0;
  virtual bool DeleteTrack(POSITION track) = 0;
};

// The smallest positive number that no track of the song carries in its info settings.
int FindFreeTrackNumber(AutomationSong* song);

// The song's tracks and blocks that carry one port's automation.
class CAutomationTrackList {
 public:
  struct Entry {
    POSITION track = nullptr;
    POSITION block = nullptr;  // null for a track without blocks
    int64_t start = 0, end = 0;
  };
  void Rebuild(AutomationSong* song, int port);
  void Clear() { m_entries.clear(); }
  bool Empty() const { return m_entries.empty(); }
  const std::vector<Entry>& Entries() const { return m_entries; }
  void Add(const Entry& e) { m_entries.push_back(e); }
  // A control change with the event's channel and bytes at or before its time.
  bool HasEventAtOrBefore(AutomationSong* song, const tagMPEVENT& event) const;
  void OnSongEdit(const tagMPNOTIFY& n);

 private:
  std::vector<Entry> m_entries;
};

// What a lane is handed for a write.
struct AutomationContext {
  int64_t position;
  int port;
  int mode;
  int returnTime;  // ms
  AutomationSong* song;
  CAutomationTrackList* tracks;
  CStripAutomation* strip;
};

class CAutomationLane {
 public:
  explicit CAutomationLane(bool isSwitch) : m_isSwitch(isSwitch) {}
  void SetReference(const tagMPEVENT& event) { m_first = m_current = event; }
  bool IsEmpty() const { return m_firstTime == -1; }
  void AddEvent(const tagMPEVENT& event);
  void BeginRecording(const AutomationContext& c, const tagMPEVENT& event);
  bool Flush(const AutomationContext& c, bool keepRangeEnd);
  bool Finish(const AutomationContext& c);
  bool FinishForInsert(const AutomationContext& c);
  void Reset();
  void OnSongEdit(const tagMPNOTIFY& n);
  bool IsSwitch() const { return m_isSwitch; }
  bool Matches(const tagMPEVENT& e) const {
    return e.channel == m_first.channel && e.bytes[0] == m_first.bytes[0];
  }

 private:
  bool Range(int64_t p, bool keepRangeEnd, int64_t* from, int64_t* to) const;
  // Deletes the lane's events of [from, to] in every listed block; with `next`, the earliest
  // matching event after `to` (absolute time; kind 0 when none).
  void RemoveOld(const AutomationContext& c, int64_t from, int64_t to, tagMPEVENT* next);
  void ChooseTarget(const AutomationContext& c, int64_t before);
  bool EnsureTarget(const AutomationContext& c);
  void InsertPending(const AutomationContext& c, bool final);
  bool Insert(const AutomationContext& c, const tagMPEVENT& event);
  bool Ramp(const AutomationContext& c, int64_t s, int64_t e, const tagMPEVENT& target);

  tagMPEVENT m_first{}, m_lastWritten{}, m_lastRemoved{}, m_current{};
  int64_t m_firstTime = -1, m_lastTime = -1;
  POSITION m_track = nullptr, m_block = nullptr, m_lastHandle = nullptr;
  bool m_isSwitch;
  std::vector<tagMPEVENT> m_pending;
};

// A change that an event asks of a strip, made once the automation's lock is let go.
struct AutomationChange {
  MixerUnitAddress address{};
  uint32_t param = 0;
  int index = 0;
  int value = 0;
  bool pairFollow = true;
};

class CStripAutomation {
 public:
  CStripAutomation(CMixAutomation* owner, int port, CMixerStrip* strip, const MixerUnitAddress& address);
  int Port() const { return m_port; }
  CMixerStrip* Strip() const { return m_strip; }
  int Mode() const { return m_mode; }
  void SetReturnTime(int ms) { m_returnTime = ms; }
  void SetMode(int mode);
  void OnParamChange(uint32_t param, int index, int value, int source);
  // The change an event asks for (false: none, or left alone while touched and not forced).
  bool ApplyEvent(const tagMPEVENT& event, bool force, AutomationChange* change) const;
  void StoreLatest(const tagMPEVENT& event);
  void TakeStored(std::vector<AutomationChange>* changes);
  void WriteParams(int64_t position, int64_t step, const MixerUnitParams& params);

  // The manager's transport steps.
  void BeginPass(bool rebuild);
  void ApplyPending(int64_t pos);
  void FlushLanes(int64_t pos, bool keepRangeEnd);
  void DropPass();
  void FinishPass(int64_t pos);
  void OnSongEdit(const tagMPNOTIFY& n);
  bool HasPending() const { return !m_pending.empty(); }
  // A change made once the manager's lock is let go.
  void Defer(const AutomationChange& c);

  // The event a parameter is written as on this strip (false: not automated here).
  static bool EventFor(int kind, uint32_t param, int index, int value, BYTE* controller, BYTE* data);
  static bool IsSwitchParam(uint32_t param);

 private:
  void Record(uint32_t param, int index, int value, int source);
  AutomationContext Context(int64_t position);
  CAutomationLane* Lane(uint32_t key, uint32_t param);
  bool IsTouched(uint32_t param, int index) const;
  void SetTouched(uint32_t param, int index, bool on);
  void ClearTouched();
  void ResetOrDeleteLanes();
  void Prime();
  void WriteLane(uint32_t key, int64_t position);
  bool BuildEvent(uint32_t param, int index, int value, int64_t time, tagMPEVENT* event) const;

  CMixAutomation* m_owner;
  CMixerStrip* m_strip;
  MixerUnitAddress m_address;
  int m_port;
  std::map<std::pair<DWORD, uint32_t>, tagMPEVENT> m_latest;
  bool m_pairFollow = true;
  uint32_t m_touched = 0;
  uint32_t m_touchedEff[4] = {}, m_touchedAux[4] = {}, m_touchedInsert[4] = {};
  int m_mode = kAutoRead;
  int m_returnTime = 0;
  std::map<uint32_t, std::unique_ptr<CAutomationLane>> m_lanes;
  CAutomationTrackList m_tracks;
  bool m_recording = false;
  struct PendingEntry {
    int64_t position;
    int64_t key;  // -1 every lane
  };
  std::vector<PendingEntry> m_pending;
  friend class CMixAutomation;
};

class CMixAutomation {
 public:
  CMixAutomation(AutomationSong* song, CMixer* mixer);
  ~CMixAutomation();
  CMixAutomation(const CMixAutomation&) = delete;
  CMixAutomation& operator=(const CMixAutomation&) = delete;

  void Attach();
  void SetReturnTime(int ms);
  void OnNotify(const tagMPNOTIFY& n);
  void OnPosition(int64_t pos);
  // An event the song played to a strip's port (the port picks the strip).
  void OnPortEvent(const tagMPEVENT& event);
  void MarkRecorded();
  CStripAutomation* CreateStrip(int port, CMixerStrip* strip, const MixerUnitAddress& address);
  void RemoveStrip(CStripAutomation* strip);
  // Every track of the port loses it and is deleted, in one edit.
  void DeletePortTracks(int port);
  // False (nothing written) while the song plays.
  bool InsertParameters(int64_t position, int interval);
  // Get Parameters: the latest value of every automated parameter up to the current position.
  void ReadAutomation();
  bool IsRecording() const { return m_flags & kFlagPass; }
  AutomationSong* Song() const { return m_song; }
  CMixer* Mixer() const { return m_mixer; }
  CStripAutomation* FindStrip(int port) const;

 private:
  friend class CStripAutomation;
  enum : int { kFlagPass = 1, kFlagRecorded = 2, kFlagUndo = 4 };
  void StartPass();
  void StopPass();
  void OnJump(int64_t at);
  void OnLoopWrap(int64_t at);
  void Flush(int64_t at);
  bool OpenUndo();
  void CloseUndo();
  void ReadLoop();
  // Changes asked while the lock was held, made after it is let go.
  void RunDeferred();
  void Defer(const AutomationChange& c) { m_deferred.push_back(c); }

  std::recursive_mutex m_lock;
  AutomationSong* m_song;
  CMixer* m_mixer;
  int m_returnTime = 0;
  int m_flags = 0;
  std::map<int, std::unique_ptr<CStripAutomation>> m_strips;
  uint8_t m_passCount = 0;
  DWORD m_transport = 0;
  int64_t m_loopStart = 0, m_loopEnd = 0;
  int64_t m_lastPos = 0;
  std::vector<AutomationChange> m_deferred;
};

// Applies a change to the strip it names, as playback does (source 0).
void ApplyAutomationChange(CMixer* mixer, const AutomationChange& c);

}  // namespace zep::mixer
