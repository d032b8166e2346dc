// Host event lists: time-ordered lists of event records that carry MIDI between the song, the
// MIDI plug-ins that run in real time, the ports and the soft-synth stream. A list is lent to a
// plug-in as IMPEventListLocal for one ProcessEvents call; besides its records it keeps the
// held notes and the per-track states of the real-time hand-over (HeldNotes.cpp).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "interfaces/MPClient.h"
#include "interfaces/MPEventLending.h"

class CBrevanoDoc;
struct SongEventData;

namespace zep::host {
class CCommandText;
}

// One record of a list. Owns the task memory of its event (data block or path); the
// attachment pointer is carried as a plain value.
struct HostEventEntry {
  DWORD origin = 0;  // non-zero: came from the song
  WORD state = 0;    // 0 normal, 2 inserted by a plug-in, 4 deleted by a plug-in
  WORD flags = 0;    // bit 0 changed, bit 2 removed, bit 3 moved in time
  tagMPEVENT event{};
  int64_t due = 0;      // tick at which TakeDueEvents hands it on
  int64_t samples = 0;  // length in samples (ScheduleSynthEvent)

  void Init();
  void FreeData();
  // From the song's event (converted with filter 0); channel replaced unless -1.
  BOOL SetFromSong(const SongEventData& d, DWORD port, POSITION track, int channel, int64_t tick);
  BOOL SetFromSong(const SongEventData& d, DWORD port, POSITION track, int channel);
  // Back to the song's event data (time = the entry's tick); FreeSongEventData frees it.
  HRESULT ToSong(SongEventData* d) const;
  // Replaces the event by a copy of `rec`; a data kind without data leaves the entry unchanged.
  HRESULT SetEvent(const tagMPEVENT& rec);
  // A copy with its own task memory; E_OUTOFMEMORY (length 0) when a copy fails. Lent: the
  // record points at the entry's own memory, which the caller must not free.
  HRESULT CopyOut(tagMPEVENT* rec, bool lend = false) const;
};

inline constexpr WORD ENTRY_INSERTED = 2, ENTRY_DELETED = 4;
inline constexpr WORD ENTRY_CHANGED = 0x1, ENTRY_REMOVED = 0x4, ENTRY_MOVED = 0x8;

// What a list hands to one instance's ProcessEvents: the instance's interfaces and settings.
struct PluginSliceTarget {
  IMPClientMode* mode = nullptr;  // null: the instance processes no events
  DWORD occasions = 0;            // the instance's occasion word from Connect
  DWORD nativeType = 0;           // "NativeType"; bit 0x10 takes the look-ahead path
  DWORD timeFormat = MPTIME_TICKS;  // the instance's mode: 1 real time, 2 ticks
  IMPTimeInfo* time = nullptr;    // the time service of the instance's manager
};

class CHostEventList {
 public:
  // mode 0: one of the song's standing lists; 1: a list made for one plug-in call.
  CHostEventList(CBrevanoDoc* song, int mode);
  ~CHostEventList();
  CHostEventList(const CHostEventList&) = delete;
  CHostEventList& operator=(const CHostEventList&) = delete;

  // The list's own critical section; callers of the real-time operations hold it.
  std::recursive_mutex& Lock() { return m_lock; }
  IMPEventListLocal* Interface() { return &m_iface; }
  CBrevanoDoc* Song() const { return m_song; }
  void SetTimeService(IMPTimeInfo* time) { m_time = time; }
  void SetOwnPortAndTrack(DWORD port, POSITION track) {
    m_ownPort = port;
    m_ownTrack = track;
  }
  EventRange& Range() { return m_range; }
  void SetCommandText(zep::host::CCommandText* commands) { m_commands = commands; }

  // ---- The list ----
  // Takes the entry (its memory moves in); null when out of slots and memory.
  POSITION InsertSorted(POSITION hint, const HostEventEntry& entry);
  POSITION Append(const HostEventEntry& entry);
  void MergeFrom(CHostEventList& other);
  void FreePluginEventList();
  bool PassesFilter(DWORD port, POSITION track) const;
  void EndPluginCall();
  bool ToListFormat(int64_t time, DWORD from, int64_t* out) const;
  int GetCount() const { return m_count; }
  // Null for a position that is not a live entry of this list.
  HostEventEntry* EntryAt(POSITION pos);
  POSITION GetHeadPosition() const { return PosOf(m_head); }
  POSITION GetNextPosition(POSITION pos) const;
  // Removes an entry without freeing its memory, which moves to `out`.
  bool Remove(POSITION pos, HostEventEntry* out);
  // Room for `entries` records and `held` sounding notes: below both, no operation allocates.
  void Reserve(int entries, int held = 64);

  // ---- Held notes, track levels and hand-over (HeldNotes.cpp) ----
  static bool IsPackedNoteRecord(const tagMPEVENT& rec);
  static bool SplitPackedNoteRecord(const tagMPEVENT& rec, tagMPEVENT* note, tagMPEVENT* exclusive);
  bool AppendAll(CHostEventList* source);
  bool TakeDueEvents(CHostEventList* source, int64_t limit);
  void AdvanceHeldNotes(int64_t elapsed);
  void ReleaseAllNotes();
  bool SetTrackStates(int count, const DWORD* states);
  bool GetTrackLevel(int track, float* level);
  bool ScheduleSynthEvent(const HostEventEntry& record, int64_t samplePosition, DWORD sampleRate);
  // The record ScheduleSynthEvent appends: at the sample position, a note's length in samples.
  static bool MakeSynthEntry(CBrevanoDoc* song, const HostEventEntry& record, int64_t samplePosition,
                             DWORD sampleRate, HostEventEntry* out);
  void EmitBlock(int64_t blockStart, int64_t blockEnd, CHostEventList* out);
  void EmitDueNoteOffs(int64_t blockStart, int64_t blockEnd, CHostEventList* out);
  void ForwardTracked(CHostEventList* out);
  void EmitAllNotesOff(CHostEventList* out, int64_t offset = 0);
  void ApplyTrackStates(CHostEventList* out);
  int GetHeldCount() const { return static_cast<int>(m_held.size()); }
  // Transposition folded into 0..127, keeping the pitch class.
  static int FoldNote(int n);

 private:
  friend BOOL HandSliceToPlugin(CHostEventList*, const PluginSliceTarget&, int64_t, int64_t, DWORD, DWORD, DWORD,
                                DWORD, int64_t);
  struct Slot {
    HostEventEntry entry;
    uint32_t generation = 0;
    bool live = false;
    int prev = -1, next = -1;
    uint32_t movedInCall = 0;
  };
  struct HeldNote {
    tagMPEVENT ev;        // kind 64 sounding, 32 silenced; bytes[0] sounding, bytes[3] source note
    int track = 0;        // track index
    int64_t remaining = 0;  // port side: ticks left
    int64_t release = 0;    // soft-synth side: release sample position
  };
  struct TrackState {
    DWORD state = 0x800000;  // low 16 bits silenced, high 16 bits transposition or 128
    int held = 0;
    int level = 0;
  };

  // The walk of GetNext/GetPrev.
  HRESULT Walk(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter, bool forward);
  HRESULT WriteAllowed(const tagMPEVENT* record) const;
  HRESULT ISetFilter(const INTLIST* ports, const INTLIST* tracks);
  HRESULT IGet(POSITION pos, tagMPEVENT* record);
  HRESULT ISet(POSITION pos, const tagMPEVENT* record);
  HRESULT IInsert(const tagMPEVENT* record);
  HRESULT IDelete(POSITION pos);

  int NewSlot();
  void FreeSlot(int i);
  void Link(int i, int before);  // before -1: at the tail
  void Unlink(int i);
  int IndexOf(POSITION pos) const;
  POSITION PosOf(int i) const;
  int TrackIndex(POSITION track) const;
  bool InTable(int index) const { return index >= 0 && index < static_cast<int>(m_tracks.size()); }
  static void StepLevelDown(int* level);
  void AddHeld(const HeldNote& h);
  tagMPEVENT NoteOffFor(const HeldNote& h, int64_t time) const;
  void Emit(CHostEventList* out, const tagMPEVENT& ev, int64_t time, bool sorted);
  int TransposedNote(int source, DWORD state) const;
  void RunCommandText(const tagMPEVENT& rec);

  class Iface : public IMPEventListLocal {
   public:
    explicit Iface(CHostEventList* list) : m_list(list) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SetFilter(const INTLIST* ports, const INTLIST* tracks) override { return m_list->ISetFilter(ports, tracks); }
    STDMETHODIMP GetFirst(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP GetNext(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override {
      return m_list->Walk(current, record, next, filter, true);
    }
    STDMETHODIMP GetPrev(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override {
      return m_list->Walk(current, record, next, filter, false);
    }
    STDMETHODIMP Get(POSITION pos, tagMPEVENT* record, DWORD) override { return m_list->IGet(pos, record); }
    STDMETHODIMP Set(POSITION pos, const tagMPEVENT* record) override { return m_list->ISet(pos, record); }
    STDMETHODIMP Insert(POSITION, const tagMPEVENT* record) override { return m_list->IInsert(record); }
    STDMETHODIMP Delete(POSITION pos) override { return m_list->IDelete(pos); }

   private:
    CHostEventList* m_list;
  };
  // The lending mode the list's interface answers for (IMPEventLending).
  class Lending : public IMPEventLending {
   public:
    explicit Lending(CHostEventList* list) : m_list(list) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_list->m_iface.QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SetLending(BOOL on) override {
      m_list->m_lending = on != FALSE;
      return S_OK;
    }

   private:
    CHostEventList* m_list;
  };

  CBrevanoDoc* m_song;
  int m_mode;
  IMPTimeInfo* m_time = nullptr;
  DWORD m_ownPort = 1;
  POSITION m_ownTrack = nullptr;
  EventRange m_range{};
  const INTLIST* m_portFilter = nullptr;
  const INTLIST* m_trackFilter = nullptr;
  Iface m_iface{this};
  Lending m_lendingIface{this};
  bool m_lending = false;
  std::recursive_mutex m_lock;
  zep::host::CCommandText* m_commands = nullptr;

  std::vector<Slot> m_slots;
  std::vector<int> m_free;
  int m_head = -1, m_tail = -1, m_count = 0;
  uint32_t m_generationBase;
  uint32_t m_callSerial = 1;

  std::vector<HeldNote> m_held;
  std::vector<TrackState> m_tracks;
};

// Hands one time slice of `list` to one plug-in instance (the slice call of the plug-in
// table); FALSE when the instance is not called or its ProcessEvents fails. Runs on any thread
// under the list's critical section; the caller holds the manager list's.
BOOL HandSliceToPlugin(CHostEventList* list, const PluginSliceTarget& instance, int64_t start, int64_t end,
                       DWORD format, DWORD extension, DWORD occasion, DWORD value, int64_t lead);
