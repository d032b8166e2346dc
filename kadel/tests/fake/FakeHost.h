// A song host for the engine's tests and benchmarks: the host interfaces over an in-memory
// song of tracks, blocks and events, 960 ticks to the quarter note. It keeps the rules the
// engine relies on: changes only inside an open edit, tick-0 meter and tempo events survive
// a delete (with S_OK), event times keep their low 32 bits, named undo steps, the time, meter
// and port services and the notification point.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Object.h"

namespace zep::kadel::test {

struct FakeEvent {
  DWORD kind = MPEVENT_NOTE;
  DWORD flags = 0;
  DWORD channel = 0;
  int64_t time = 0;  // ticks from the block start
  DWORD duration = 0;
  BYTE bytes[4] = {};
  std::vector<BYTE> data;  // data kinds; a meta event's block begins with its type
};

// A channel event of `kind` with its first data bytes.
inline FakeEvent ChannelEvent(DWORD kind, int64_t time, DWORD channel, BYTE b0, BYTE b1 = 0, BYTE b2 = 0) {
  FakeEvent e;
  e.kind = kind;
  e.time = time;
  e.channel = channel;
  e.bytes[0] = b0;
  e.bytes[1] = b1;
  e.bytes[2] = b2;
  return e;
}

struct FakeBlock {
  DWORD kind = 2;
  DWORD flags = 0;
  int64_t start = 0;
  int64_t end = 0;
  std::u16string name;
  POSITION linkTrack = nullptr;
  POSITION linkBlock = nullptr;
  std::list<std::unique_ptr<FakeEvent>> events;
  // Where each event sits, so that walking the events stays linear.
  std::unordered_map<const FakeEvent*, std::list<std::unique_ptr<FakeEvent>>::iterator> index;
};

struct FakeTrack {
  DWORD kind = 2;
  DWORD flags = 0;
  DWORD port = 0;
  DWORD channel = 0;
  LONG transpose = 0;
  DWORD index = 0;
  std::u16string name;
  std::list<std::unique_ptr<FakeBlock>> blocks;
};

class FakeHost final : public zep::com::Implements<IMPEventList, IMPTimeInfo, IMPClientInfo, IMPClientServices,
                                                   IConnectionPointContainer> {
 public:
  FakeHost();
  ~FakeHost() override;

  // ---- building a song ----
  // Track 0 is the conductor: it gets one block holding 4/4 and 120 at tick 0.
  void NewSong();
  void CloseSong() { m_open = false; }
  POSITION AddTrack(DWORD index, DWORD port, DWORD channel, const std::u16string& name = u"");
  POSITION AddBlock(POSITION track, int64_t start, int64_t end, bool selected = false, DWORD kind = 2);
  POSITION AddEvent(POSITION track, POSITION block, const FakeEvent& e);
  POSITION AddNote(POSITION track, POSITION block, int64_t time, BYTE key, BYTE velocity, DWORD duration,
                   DWORD channel = 0, bool selected = true);
  // Meter and tempo on the conductor, absolute ticks.
  void AddMeter(int64_t tick, BYTE numerator, BYTE denominatorExp);
  void AddTempo(int64_t tick, DWORD microseconds);
  void SetCurrentTrack(POSITION track);
  void AddPort(DWORD id, const std::u16string& name);
  void SetSongNames(const std::u16string& title, const std::u16string& path);
  POSITION Conductor() const;
  POSITION ConductorBlock() const;

  // ---- looking at it ----
  std::vector<std::string> Dump() const;
  const std::list<std::unique_ptr<FakeTrack>>& Tracks() const { return m_tracks; }
  bool EditOpen() const { return m_edit >= 0; }
  int UndoSteps() const { return static_cast<int>(m_undo.size()); }
  // Calls made since the last reset, by name ("Insert", "Delete", ...).
  int Calls(const std::string& name) const;
  void ResetCalls() { m_calls.clear(); }
  // The next Insert or Set after `n` more successful ones fails with E_FAIL (-1: never).
  void FailWritesAfter(int n) { m_failAfter = n; }
  // The next Delete after `n` more successful ones fails with E_FAIL (-1: never).
  void FailDeletesAfter(int n) { m_failDeletesAfter = n; }
  // Reading the events of `track` fails with E_FAIL (null: every read works again; a new song
  // reads as well).
  void FailEventReads(POSITION track) { m_unreadable = track; }
  // GetTimeBase fails with E_FAIL (until a new song).
  void FailTimeBase() { m_failTimeBase = true; }

  // ---- IMPEventList ----
  STDMETHODIMP GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
  STDMETHODIMP GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
  STDMETHODIMP GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
  STDMETHODIMP Get(MPOBJECTID* ids, int level, void* record, DWORD filter) override;
  STDMETHODIMP Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) override;
  STDMETHODIMP Insert(MPOBJECTID* ids, int level, const void* record) override;
  STDMETHODIMP Move(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t time, _MPTIME_FORMAT format) override;
  STDMETHODIMP Reserved10() override { return E_NOTIMPL; }
  STDMETHODIMP Delete(int level, MPOBJECTID* ids) override;
  STDMETHODIMP BeginEdit(int mode, const WCHAR* undoName) override;
  STDMETHODIMP EndEdit(BOOL commit) override;
  STDMETHODIMP Select(int, int, DWORD, MPOBJECTID*, DWORD, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetUndoName(WCHAR** name, BOOL redo) override;
  STDMETHODIMP Undo(BOOL redo) override;

  // ---- IMPTimeInfo ----
  STDMETHODIMP ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                           DWORD toExt) override;
  STDMETHODIMP TimeToPosition(int64_t time, _MPTIME_FORMAT format, DWORD ext, int* measure, int* beat,
                              UINT* tick) override;
  STDMETHODIMP PositionToTime(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format,
                              DWORD ext) override;
  STDMETHODIMP GetTimeBase(int kind, int* out) override;

  // ---- IMPClientInfo ----
  STDMETHODIMP GetHostInfo(WCHAR** appName, DWORD* version) override;
  STDMETHODIMP GetSongNames(WCHAR** title, WCHAR** pathName) override;
  STDMETHODIMP GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) override;
  STDMETHODIMP SetData(REFGUID, int64_t, DWORD, const void*) override { return E_NOTIMPL; }

  // ---- IMPClientServices ----
  STDMETHODIMP GetPortList(BOOL songPorts, MPPORTLIST* out) override;
  STDMETHODIMP RegisterPort(int*, GUID*, WCHAR**) override { return E_NOTIMPL; }
  STDMETHODIMP RemovePort(int) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved6() override { return E_NOTIMPL; }

  // ---- IConnectionPointContainer ----
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

 private:
  struct Meter {
    int64_t tick;
    DWORD measure;  // from 1
    BYTE numerator, exp;
  };
  using Song = std::list<std::unique_ptr<FakeTrack>>;

  FakeTrack* FindTrack(POSITION p) const;
  FakeBlock* FindBlock(FakeTrack* t, POSITION p) const;
  FakeEvent* FindEvent(FakeBlock* b, POSITION p) const;
  HRESULT Walk(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter, POSITION from);
  void FillTrack(const FakeTrack& t, _MPTRACKINFO* r, DWORD flags) const;
  void FillBlock(const FakeBlock& b, _MPBLOCKINFO* r, DWORD flags) const;
  void FillEvent(const FakeTrack& t, const FakeEvent& e, tagMPEVENT* r) const;
  bool ToTicks(int64_t t, DWORD format, int64_t* ticks) const;
  void PlaceEvent(FakeBlock& b, std::unique_ptr<FakeEvent> e);
  std::vector<Meter> Meters() const;
  std::vector<std::pair<int64_t, DWORD>> Tempos() const;
  bool WriteAllowed(const char* call);
  void Notify(const GUID& kind, DWORD code, int level, const MPOBJECTID* ids);
  static Song Copy(const Song& song);

  bool m_open = true;
  Song m_tracks;
  int m_edit = -1;  // -1 none, 0 read bracket, 1 undoable edit
  std::u16string m_editName;
  Song m_before;
  std::vector<std::pair<std::u16string, Song>> m_undo, m_redo;
  std::vector<std::pair<DWORD, std::u16string>> m_ports;
  std::u16string m_title = u"Untitled", m_path;
  std::unordered_map<std::string, int> m_calls;
  int m_failAfter = -1;
  int m_failDeletesAfter = -1;
  POSITION m_unreadable = nullptr;
  bool m_failTimeBase = false;
  bool m_editChanged = false;  // the open undoable edit changed the song
  zep::com::ConnectionPoint m_notify;
  zep::com::ConnectionPointList m_points;
};

}  // namespace zep::kadel::test
