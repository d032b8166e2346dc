// A small host for framework tests: an in-memory song of tracks, blocks and events behind
// IMPEventList, IMPClientInfo and IMPTimeInfo, with both connection points, switches to refuse
// each interface or call, and a log of what the plug-in asked.
#pragma once

#include <deque>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Object.h"

namespace zep::fwtest {

struct FakeEvent {
  DWORD kind = MPEVENT_NOTE;
  int64_t time = 0;  // block-relative ticks
  bool selected = false;
  BYTE note = 60, velocity = 100;
  BYTE byte2 = 0, byte3 = 0;  // the channel kinds' last two data bytes
  DWORD channel = 0;
  DWORD duration = 120;
  std::vector<BYTE> data;  // data kinds
  std::string path;        // audio kind
  int64_t region[2] = {0, 0};
  bool alive = true;
};

struct FakeBlock {
  int64_t start = 0, end = 3840;
  DWORD type = 2;
  bool selected = false;
  std::deque<FakeEvent> events;
  bool alive = true;
  std::string name = "B";
  void* linkTrack = nullptr;  // a link block's source
  void* linkBlock = nullptr;
};

struct FakeTrack {
  DWORD type = 2;
  DWORD channel = 0;  // 0xFFFFFFFF: the track keeps its events' own channels
  std::string name;
  std::deque<FakeBlock> blocks;
};

class __attribute__((visibility("hidden"))) FakeHost : public zep::com::Implements<IMPEventList, IMPClientInfo, IMPTimeInfo, IConnectionPointContainer> {
 public:
  FakeHost();
  ~FakeHost() override;

  // ---- switches ----
  bool offerEventList = true, offerClientInfo = true, offerTimeInfo = true, offerPoints = true;
  bool failTime = false;        // ConvertTime and GetTimeBase fail
  bool failGetData = false;     // GetData fails
  DWORD readFormat = MPTIME_TICKS;  // the format blocks and events are read in (1: real time, 1 tick = 10 units)
  int resolution = 960;
  // Ticks to the quarter of a position's tick part, as a song shown at another resolution
  // gives it; 0: the song's own ticks.
  int positionTicks = 0;
  DWORD meter[3] = {1, 4, 2};
  int64_t songPosition = 0;
  // Real time (100-ns units) of one tick.
  int64_t realPerTick = 10;
  // From this tick on a tick lasts half as long (a tempo doubling); -1: never.
  int64_t tempoChangeAt = -1;
  bool failSet = false, failInsert = false, failDelete = false;
  bool failEdit = false;  // BeginEdit refuses an edit bracket (a read bracket still opens)
  int failInsertAfter = -1;  // inserts after this many more succeed are refused; -1: never
  DWORD transport = 0;  // the transport state word (bit 0: playing)
  std::string undoName, redoName;  // the steps GetUndoName names; empty: none
  int deletes = 0;      // event deletions asked for, refused ones included
  // Measures from which a meter holds, in order: the numerator and the beat as a power of two
  // (2 a quarter, 3 an eighth); empty: the meter above everywhere, 4/4 for positions.
  struct MeterChange {
    int first;
    DWORD second;
    DWORD exponent = 2;
  };
  std::vector<MeterChange> meterChanges;
  DWORD NumeratorAt(int measure) const;
  // The beat length in ticks of the meter at a measure.
  int64_t BeatAt(int measure) const;
  int64_t MeasureStart(int measure) const;

  // ---- the song ----
  std::deque<FakeTrack> tracks;
  FakeTrack& AddTrack(const char* name);
  FakeBlock& AddBlock(FakeTrack& t, int64_t start, int64_t end);
  FakeEvent& AddEvent(FakeBlock& b, int64_t time, DWORD kind = MPEVENT_NOTE);
  static POSITION Handle(const void* object) { return reinterpret_cast<POSITION>(const_cast<void*>(object)); }

  // ---- what was asked ----
  std::vector<std::string> log;
  int beginEdits = 0, beginReads = 0, endEdits = 0, endReads = 0;
  int openBrackets = 0;
  std::vector<bool> bracketIsEdit;  // the open brackets, innermost last: an edit (true) or a read
  std::vector<std::vector<DWORD>> selects;  // level, op, mask, r5
  std::vector<tagMPEVENT> sets;             // level-3 records handed to Set
  std::vector<tagMPEVENT> inserts;          // level-3 records handed to Insert
  std::vector<std::pair<GUID, std::vector<BYTE>>> setData;
  // MPDATA_WINDOW requests: the class text (characters past ASCII as '?') and the operation.
  std::vector<std::pair<std::string, DWORD>> windowRequests;
  ULONG Refs();
  size_t NotifySinks() const { return notify_.Count(); }
  size_t PositionSinks() const { return position_.Count(); }
  void FireNotify(const tagMPNOTIFY& record);
  void FirePosition(int64_t position);

  // ---- IUnknown: refused interfaces ----
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

  // ---- IMPEventList ----
  STDMETHODIMP GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
  STDMETHODIMP GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
  STDMETHODIMP GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
  STDMETHODIMP Get(MPOBJECTID* ids, int level, void* record, DWORD filter) override;
  STDMETHODIMP Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) override;
  STDMETHODIMP Insert(MPOBJECTID* ids, int level, const void* record) override;
  STDMETHODIMP Move(int, MPOBJECTID*, MPOBJECTID*, int64_t, _MPTIME_FORMAT) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved10() override { return E_NOTIMPL; }
  STDMETHODIMP Delete(int level, MPOBJECTID* ids) override;
  STDMETHODIMP BeginEdit(int mode, const WCHAR* undoName) override;
  STDMETHODIMP EndEdit(BOOL commit) override;
  STDMETHODIMP Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD r1, DWORD r2, DWORD r3, DWORD r4,
                      DWORD r5) override;
  STDMETHODIMP GetUndoName(WCHAR** name, BOOL redo) override;
  STDMETHODIMP Undo(BOOL) override { return S_OK; }

  // ---- IMPClientInfo ----
  STDMETHODIMP GetHostInfo(WCHAR**, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetSongNames(WCHAR**, WCHAR**) override { return E_NOTIMPL; }
  STDMETHODIMP GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) override;
  STDMETHODIMP SetData(REFGUID key, int64_t time, DWORD size, const void* data) override;

  // ---- IMPTimeInfo ----
  STDMETHODIMP ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD, int64_t* out, _MPTIME_FORMAT to, DWORD) override;
  STDMETHODIMP TimeToPosition(int64_t time, _MPTIME_FORMAT format, DWORD, int* measure, int* beat, UINT* tick) override;
  STDMETHODIMP PositionToTime(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format, DWORD) override;
  STDMETHODIMP GetTimeBase(int kind, int* out) override;

  // ---- IConnectionPointContainer ----
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override { return points_.Enum(out); }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

 private:
  static void CopyFields(FakeEvent& e, const tagMPEVENT& r);
  // Where each added event stands in its block's list, so that a handle is found at once.
  std::unordered_map<POSITION, size_t> index_;
  FakeTrack* TrackOf(POSITION h);
  FakeBlock* BlockOf(POSITION track, POSITION h);
  FakeEvent* EventOf(POSITION track, POSITION block, POSITION h);
  HRESULT Walk(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter, bool first, int step);
  HRESULT WalkEvents(FakeBlock& b, MPOBJECTID* ids, void* record, POSITION* next, DWORD filter, bool first, int step);
  // Where a handle stands in the block's list; -1 when it is not there.
  ptrdiff_t IndexOf(const FakeBlock& b, POSITION h) const;
  int64_t ReadTime(int64_t ticks) const { return readFormat == MPTIME_REALTIME ? ticks * 10 : ticks; }

  zep::com::ConnectionPoint notify_{this, IID_IMPNotifySink};
  zep::com::ConnectionPoint position_{this, IID_IMPPositionSink};
  zep::com::ConnectionPointList points_{&notify_, &position_};
};

// A host object whose reference count the test holds (the last Release deletes it).
using FakeHostPtr = FakeHost*;
FakeHost* NewFakeHost();

}  // namespace zep::fwtest
