/*
 * Connects a song's score data to the host and wraps the host's event list, client info and time
 * info in small calls. Connect takes the interfaces, subscribes to notifications, builds the score
 * tracks through InitFromHost and then creates the notify window; Disconnect undoes the interfaces
 * and the subscription. Reading and editing sessions exclude each other through accessOpen and
 * editOpen, and CHostAccess lets nested readers share whichever is already open. Score tracks are
 * owned by m_mapTrack, keyed by host track position, while groups are numbered in m_mapArt.
 */
#include "plugins/score/data/ScoreDoc.h"

#include <cstring>

#include "interfaces/MPAttach.h"
#include "interfaces/MPGuids.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// The song value that tells how the song came to be (1 to 5).
DEFINE_GUID(kSongModeKey, 0x210C1F41, 0x8071, 0x11D5, 0xBB, 0x24, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4);

constexpr int kDefaultTempo = 120;

// Takes the pointer by reference so that it ends up null; this lets Disconnect run again after a
// partial Connect or from the destructor without releasing twice.
template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

CScoreDoc::CScoreDoc() { zep::com::Module::Lock(); }

// The notify window goes first, so it cannot run work on a document being torn down. The module
// lock taken in the constructor is given back last.
CScoreDoc::~CScoreDoc() {
  m_notifyWnd.reset();
  Disconnect();
  DeleteTracks();
  m_sinkPoint.UnadviseAll();
  m_sink2Point.UnadviseAll();
  zep::com::Module::Unlock();
}

// ---- IMPClient ----

STDMETHODIMP CScoreDoc::Connect(IUnknown* host, IMPClientSite*, DWORD mode, DWORD, DWORD* flags) {
  if (!(mode & 1)) return E_FAIL;
  if (!host || !flags) return E_POINTER;
  // This reference is needed until Disconnect has unsubscribed, even when a later step of Connect
  // fails.
  m_pHost = host;
  m_pHost->AddRef();
  bool ok = SUCCEEDED(host->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&m_pEventList))) &&
            SUCCEEDED(host->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void**>(&m_pClientInfo))) &&
            SUCCEEDED(host->QueryInterface(IID_IMPTimeInfo, reinterpret_cast<void**>(&m_pTimeInfo)));
  if (ok) {
    IConnectionPointContainer* cpc = nullptr;
    IConnectionPoint* cp = nullptr;
    ok = SUCCEEDED(host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))) &&
         SUCCEEDED(cpc->FindConnectionPoint(IID_IMPNotifySink, &cp)) &&
         SUCCEEDED(cp->Advise(static_cast<IMPNotifySink*>(this), &m_dwCookie));
    // A zero cookie means not subscribed, so the Disconnect below skips Unadvise.
    if (!ok) m_dwCookie = 0;
    ReleaseAndClear(cp);
    ReleaseAndClear(cpc);
  }
  if (!ok) {
    Disconnect();
    return E_FAIL;
  }
  // The walk interface is optional: without it the connection still succeeds and the pointer stays
  // null.
  if (FAILED(m_pEventList->QueryInterface(IID_IMPScoreWalk, reinterpret_cast<void**>(&m_pScoreWalk))))
    m_pScoreWalk = nullptr;
  *flags = 0x11;
  m_nNextArt = 0;
  m_bClientEdit = 0;
  InitFromHost();
  CreateNotifyWindow();
  return S_OK;
}

STDMETHODIMP CScoreDoc::Disconnect() {
  ReleaseAndClear(m_pScoreWalk);
  ReleaseAndClear(m_pEventList);
  ReleaseAndClear(m_pClientInfo);
  ReleaseAndClear(m_pTimeInfo);
  // Unsubscribing asks the host for its connection point again, so m_pHost must still be held here
  // and is released afterwards.
  if (m_dwCookie && m_pHost) {
    IConnectionPointContainer* cpc = nullptr;
    IConnectionPoint* cp = nullptr;
    if (SUCCEEDED(m_pHost->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))) &&
        SUCCEEDED(cpc->FindConnectionPoint(IID_IMPNotifySink, &cp)))
      cp->Unadvise(m_dwCookie);
    ReleaseAndClear(cp);
    ReleaseAndClear(cpc);
  }
  m_dwCookie = 0;
  ReleaseAndClear(m_pHost);
  return S_OK;
}

// Hands out the raw object address without adding a reference; the caller must keep the document
// alive by other means and must not release this pointer.
STDMETHODIMP CScoreDoc::GetScoreDoc(void** out) {
  if (!out) return E_POINTER;
  *out = this;
  return S_OK;
}

STDMETHODIMP CScoreDoc::EnumConnectionPoints(IEnumConnectionPoints** out) { return m_points.Enum(out); }

STDMETHODIMP CScoreDoc::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  return m_points.Find(iid, out);
}

void CScoreDoc::FireScoreEvent(ScoreEventRecord record) {
  m_sinkPoint.ForEach<IScoreDataSink>([&](IScoreDataSink* sink) { sink->OnScoreEvent(&record); });
}

void CScoreDoc::FireScoreEvent2(ScoreEventRecord2 record) {
  m_sink2Point.ForEach<IScoreDataSink2>([&](IScoreDataSink2* sink) { sink->OnScoreEvent2(&record); });
}

// ---- Host access ----

int CScoreDoc::InsertHostEvent(POSITION track, POSITION block, const tagMPEVENT* record, POSITION* outEvent,
                               BOOL relative) {
  if (!m_pEventList || !record) return 0;
  tagMPEVENT rec = *record;
  // With relative set, the record's time is a song time and becomes an offset from the block's
  // start, held at 0 at the lowest. With a block start of 960, time 1000 becomes 40 and time 900
  // becomes 0.
  if (relative) {
    _MPBLOCKINFO info;
    if (!GetBlock(track, block, &info, kBlockFilterAll)) return 0;
    rec.time = rec.time - info.start < 0 ? 0 : rec.time - info.start;
  }
  MPOBJECTID ids{track, block, nullptr};
  // Notifications that the host sends from inside the call find this flag set.
  m_bInHostCall = 1;
  const HRESULT hr = m_pEventList->Insert(&ids, MPLEVEL_EVENT, &rec);
  m_bInHostCall = 0;
  if (FAILED(hr)) return 0;
  if (outEvent) *outEvent = ids.event;
  return 1;
}

int CScoreDoc::DeleteHostEvent(POSITION track, POSITION block, POSITION event) {
  if (!m_pEventList) return 0;
  MPOBJECTID ids{track, block, event};
  m_bInHostCall = 1;
  const HRESULT hr = m_pEventList->Delete(MPLEVEL_EVENT, &ids);
  m_bInHostCall = 0;
  return SUCCEEDED(hr) ? 1 : 0;
}

int CScoreDoc::BeginHostEdit(const WCHAR* undoName) {
  if (accessOpen || !m_pEventList) return 0;
  if (FAILED(m_pEventList->BeginEdit(1, undoName))) return 0;
  editOpen = TRUE;
  m_ownEdit = TRUE;
  // A block start remembered from before may no longer hold, so each edit begins and ends with
  // none.
  m_knownStart = {};
  return 1;
}

int CScoreDoc::EndHostEdit(BOOL commit) {
  if (!editOpen || !m_pEventList) return 0;
  const HRESULT hr = m_pEventList->EndEdit(commit);
  // The flags are cleared even when the host reports failure, so a failed commit does not block
  // later sessions.
  editOpen = FALSE;
  m_ownEdit = FALSE;
  m_knownStart = {};
  return FAILED(hr) ? 0 : 1;
}

int CScoreDoc::BeginAccess() {
  if (editOpen || !m_pEventList) return 0;
  if (FAILED(m_pEventList->BeginEdit(0, nullptr))) return 0;
  accessOpen = TRUE;
  return 1;
}

int CScoreDoc::EndAccess() {
  if (!accessOpen || !m_pEventList) return 0;
  const HRESULT hr = m_pEventList->EndEdit(FALSE);
  accessOpen = FALSE;
  return FAILED(hr) ? 0 : 1;
}

int CScoreDoc::TicksToPosition(int64_t time, _MPTIME_FORMAT format, DWORD ext, int* measure, int* beat,
                               UINT* tick) {
  if (m_pTimeInfo) m_pTimeInfo->TimeToPosition(time, format, ext, measure, beat, tick);
  return 1;
}

int CScoreDoc::PositionToTicks(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format,
                               DWORD ext) {
  if (m_pTimeInfo) m_pTimeInfo->PositionToTime(measure, beat, tick, out, format, ext);
  return 1;
}

int CScoreDoc::GetTimeValue(int kind, int* out) {
  if (m_pTimeInfo) m_pTimeInfo->GetTimeBase(kind, out);
  return 1;
}

int CScoreDoc::GetSongMode(DWORD* out) {
  if (m_pClientInfo) m_pClientInfo->GetData(kSongModeKey, 0, nullptr, 4, out);
  return 1;
}

int CScoreDoc::GetSongNames(WCHAR** title, WCHAR** path) {
  if (m_pClientInfo) m_pClientInfo->GetSongNames(title, path);
  return 1;
}

int CScoreDoc::GetMeter(LONG time, DWORD out[3]) {
  // The 12 bytes are the three DWORDs of out.
  if (m_pClientInfo) m_pClientInfo->GetData(MPDATA_METER, static_cast<int64_t>(time), nullptr, 12, out);
  return 1;
}

int CScoreDoc::GetKeySig(LONG time, DWORD out[3]) {
  if (m_pClientInfo) m_pClientInfo->GetData(MPDATA_KEYSIG, static_cast<int64_t>(time), nullptr, 12, out);
  return 1;
}

int CScoreDoc::GetTempoAt(LONG time) {
  CHostAccess access(this);
  if (!access.IsOpen()) return kDefaultTempo;
  POSITION track = nullptr, block = nullptr, next = nullptr;
  _MPTRACKINFO trackInfo;
  _MPBLOCKINFO blockInfo;
  if (!GetFirstTrack(&track, &trackInfo, &next, kTrackFilterMidi)) return kDefaultTempo;
  CoTaskMemFree(trackInfo.name);
  if (!GetFirstBlock(track, &block, &blockInfo, &next, kBlockFilterAll)) return kDefaultTempo;
  CoTaskMemFree(blockInfo.name);
  int tempo = kDefaultTempo;
  POSITION event = nullptr;
  // Each record read owns its data and attachment, so it must be cleared before the next read
  // overwrites it. The walk stops at the first event after `time`, which relies on events coming
  // in time order; until then a later tempo replaces an earlier one.
  tagMPEVENT rec;
  for (int found = GetFirstEvent(track, block, &event, &rec, &next, kEventFilterAll); found && rec.time <= time;
       found = GetNextEvent(track, block, &next, &event, &rec, kEventFilterAll)) {
    // A tempo meta event holds the type byte 0x51 and three bytes of microseconds per quarter
    // note, high byte first, hence the minimum length of 4. Bytes 07 A1 20 give 500000, and
    // 60000000 / 500000 is 120 beats per minute; fractions are cut off.
    if (rec.kind == MPEVENT_META && rec.length >= 4 && rec.data && rec.data[0] == 0x51) {
      const DWORD micros = (DWORD{rec.data[1]} << 16) | (DWORD{rec.data[2]} << 8) | rec.data[3];
      // A zero tempo would divide by zero; such an event says nothing.
      if (micros) tempo = static_cast<int>(60000000u / micros);
    }
    ClearEventRecord(&rec);
  }
  // An event that ended the loop by lying after `time` was read but not cleared in the body.
  ClearEventRecord(&rec);
  return tempo;
}

// ---- Score tracks ----

CTrack* CScoreDoc::FindTrack(POSITION track) const {
  const auto it = m_mapTrack.find(track);
  return it == m_mapTrack.end() ? nullptr : it->second;
}

// Replaces a score track already stored for this position, so pointers obtained earlier from
// FindTrack for it become invalid. The new one is allocated first, which leaves the old one in
// place on a memory failure.
int CScoreDoc::AddTrack(POSITION track) {
  auto* t = new (std::nothrow) CTrack(this, track);
  if (!t) return 0;
  t->m_staff.Init();
  CTrack*& slot = m_mapTrack[track];
  delete slot;
  slot = t;
  SetModifiedFlag(TRUE);
  return 1;
}

zep::score::CArt* CScoreDoc::NewArt(POSITION track, POSITION block) {
  auto* group = new (std::nothrow) zep::score::CArt;
  if (!group) return nullptr;
  SetModifiedFlag(TRUE);
  group->m_hostBlock = block;
  _MPBLOCKINFO info;
  if (GetBlock(track, block, &info, kBlockFilterAll)) {
    group->m_blockStart = static_cast<LONG>(info.start);
    CoTaskMemFree(info.name);
  }
  // Disconnected, with 3 and 5 in the free list and m_nNextArt at 7, successive groups get 3, 5
  // and 7. Connected, the first of them gets 7 and the free list is untouched.
  if (!m_pEventList && !m_freeArt.IsEmpty()) {
    group->m_art = m_freeArt.RemoveHead();
  } else {
    group->m_art = m_nNextArt++;
  }
  m_mapArt.SetAt(group->m_art, group);
  return group;
}

// Returns whether there was a track to delete; the groups in m_mapArt are not touched.
BOOL CScoreDoc::DeleteTracks() {
  const BOOL any = m_mapTrack.empty() ? FALSE : TRUE;
  for (auto& entry : m_mapTrack) delete entry.second;
  m_mapTrack.clear();
  return any;
}

void CScoreDoc::InitFromHost() {
  int ticks = 0;
  GetTimeValue(2, &ticks);
  m_nTicksPerQuarter = ticks > 0 ? ticks : 480;
  WCHAR* title = nullptr;
  WCHAR* path = nullptr;
  GetSongNames(&title, &path);
  // The strings are copied because the host's buffers are freed just below; m_songPath is needed
  // later for the import.
  m_songTitle = title ? std::u16string(title) : std::u16string();
  m_songPath = path ? std::u16string(path) : std::u16string();
  CoTaskMemFree(title);
  CoTaskMemFree(path);
  CHostAccess access(this);
  if (!access.IsOpen()) return;
  // Starting from 0 means that a mode left unset falls through to the plain track walk.
  DWORD mode = 0;
  GetSongMode(&mode);
  if (mode >= 1 && mode <= 3) {
    ScanHostSongStaves();
    return;
  }
  if (mode == 4 || mode == 5) {
    ImportEarlierSong(m_songPath);
    return;
  }
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO info;
  for (int found = GetFirstTrack(&track, &info, &next, kTrackFilterMidi); found;
       found = GetNextTrack(&track, &info, &next, kTrackFilterMidi)) {
    CoTaskMemFree(info.name);
    POSITION block = nullptr, blockNext = nullptr;
    _MPBLOCKINFO blockInfo;
    for (int b = GetFirstBlock(track, &block, &blockInfo, &blockNext, kBlockFilterAll); b;
         b = GetNextBlock(track, &block, &blockInfo, &blockNext, kBlockFilterAll)) {
      CoTaskMemFree(blockInfo.name);
      // One block is enough to earn a score track, so the walk stops at the first success; a MIDI
      // track without blocks gets none.
      if (AddTrack(track)) break;
    }
    if (!next) break;
  }
}

// ---- CHostAccess ----

CHostAccess::CHostAccess(CScoreDoc* doc) : m_doc(doc) {
  // m_opened records that this object opened the session, so an inner CHostAccess leaves an outer
  // session or edit running when it closes.
  if (!doc->accessOpen && !doc->editOpen) m_opened = doc->BeginAccess() != 0;
}

void CHostAccess::Close() {
  if (!m_opened) return;
  m_doc->EndAccess();
  // EndAccess returns early without clearing the flag when the event list is already gone; a flag
  // left set would make BeginHostEdit refuse.
  m_doc->accessOpen = FALSE;
  m_opened = false;
}
