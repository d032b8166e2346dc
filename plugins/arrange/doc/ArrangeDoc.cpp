/*
 * Ties the arranger to its host: OnConnect finds the marker block and the port, then a table of
 * the song's chord changes is built, from which GetChordAt answers without reading the song.
 * Process turns the host's playback occasions into calls on the monitor blocks and the editor's
 * style playback. One lock, m_lock, covers playback, the monitor list and the chord table. Host
 * notifications first bring the selection sets up to date and then go to the editor's queue, and
 * the nested part objects pass COM calls on to the document.
 */
#include "plugins/arrange/doc/ArrangeDoc.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/Lists.h"
#include "interfaces/MPGuids.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/StreamFile.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/win32/CodePage.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/SongGuards.h"

using namespace arrange;

namespace {

// The kinds of file a song was read from that carry an arrangement of their own.
constexpr DWORD FILETYPE_EARLIER_SONG = 4, FILETYPE_EARLIER_SONG_WAVES = 5;
// Process has one branch for each of these four occasions.
constexpr DWORD kConnectOccasions = MPOCCASION_START | MPOCCASION_STOP | MPOCCASION_JUMP | MPOCCASION_PLAYBACK;

}  // namespace

// ---------------------------------------------------------------- the notification window

LRESULT CArrangeNotifyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ARRANGE_NOTIFY) {
    // The pointer is null once the document has let go of the editor; the message is then
    // swallowed.
    if (m_pEditor) m_pEditor->ProcessNotify();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- lifetime

CArrangeDoc::CArrangeDoc() { m_pEditor = new CEditor(this); }

CArrangeDoc::~CArrangeDoc() {
  // The window goes first and its pointer is cleared, so that no notification message can reach
  // the editor after it is deleted.
  if (m_notifyWnd.GetSafeHwnd()) m_notifyWnd.DestroyWindow();
  m_notifyWnd.m_pEditor = nullptr;
  delete m_pEditor;
  m_pEditor = nullptr;
}

HRESULT CreateArrangeDocument(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* doc = new (std::nothrow) CArrangeDoc;
  if (!doc) return E_OUTOFMEMORY;
  IUnknown* unk = doc->GetIdentity();
  // This reference holds the object during QueryInterface and is given back whether or not the
  // interface was found; on success the caller's own reference remains.
  unk->AddRef();
  const HRESULT hr = unk->QueryInterface(riid, ppv);
  unk->Release();
  return hr;
}

// The result is untyped, so each cast must yield exactly the interface asked for. IPersist is
// answered with the IPersistStream pointer, which derives from it.
void* CArrangeDoc::FindInterface(REFIID iid) {
  if (iid == IID_IMPClientMode) return static_cast<IMPClientMode*>(&m_modePart);
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pagesPart);
  if (iid == kIIDArrangeDoc) return static_cast<IArrangeDoc*>(&m_arrangePart);
  if (iid == IID_IPersistStream || iid == IID_IPersist) return static_cast<IPersistStream*>(&m_persistPart);
  return nullptr;
}

CArrangeNotifyWnd* CArrangeDoc::EnsureNotifyWindow() {
  if (!m_pEventList) return nullptr;
  // The window is created once, but the editor pointer is set again on each call, as OnDisconnect
  // may have cleared it.
  if (!m_notifyWnd.GetSafeHwnd()) m_notifyWnd.Create(IDD_NOTIFY_WINDOW, CWnd::GetDesktopWindow());
  m_notifyWnd.m_pEditor = m_pEditor;
  return &m_notifyWnd;
}

// ---------------------------------------------------------------- connection

HRESULT CArrangeDoc::OnConnect(IUnknown* host, DWORD, DWORD, DWORD* occasions) {
  // Without this interface the port functions return FALSE; OnDisconnect releases it.
  host->QueryInterface(IID_IMPClientServices, reinterpret_cast<void**>(&m_pServices));
  if (!m_pEventList) return E_FAIL;
  *occasions = kConnectOccasions;
  EnsureNotifyWindow();
  {
    // The guard ends with this inner block, before RebuildChordTable opens one of its own.
    CDocReadGuard read(this);
    // The marker block: the first normal block of the first MIDI track (the conductor's).
    _MPTRACKINFO t{};
    POSITION track = nullptr, next = nullptr;
    if (GetFirstTrack(&track, &t, &next, 2) && track) {
      FreeTrackRecord(&t);
      _MPBLOCKINFO b{};
      POSITION block = nullptr, nextBlock = nullptr;
      if (GetFirstBlock(track, &block, &b, &nextBlock, 2) && block) {
        FreeBlockRecord(&b);
        m_pEditor->m_markerTrack = track;
        m_pEditor->m_markerBlock = block;
      }
    }
    int app = 0, song = 0;
    CString name;
    int id = 0;
    // The first song port is the default. With no song ports the editor keeps the port it has,
    // unless a selected block is found below.
    if (GetPortCounts(&app, &song) && song > 0 && GetPortEntry(0, &name, &id, FALSE)) m_pEditor->m_port = id;
    // A selected block names the port to arrange for.
    bool found = false;
    track = next = nullptr;
    if (GetFirstTrack(&track, &t, &next, 2)) {
      while (track && !found) {
        // t.port is still read after this call, and b.flags after FreeBlockRecord, so the two free
        // functions must leave those plain fields intact.
        FreeTrackRecord(&t);
        _MPBLOCKINFO b{};
        POSITION block = nullptr, nextBlock = nullptr;
        if (GetFirstBlock(track, &block, &b, &nextBlock, 0x80000002)) {
          while (block) {
            FreeBlockRecord(&b);
            if (b.flags & 0x4) {
              m_pEditor->m_port = static_cast<int>(t.port);
              found = true;
              break;
            }
            if (!nextBlock || !GetNextBlock(track, &block, &b, &nextBlock, 0x80000002)) break;
          }
        }
        if (found || !next || !GetNextTrack(&track, &t, &next, 2)) break;
      }
    }
  }
  // Has to follow the search above, as it reads the chords from the marker track and block found
  // there.
  RebuildChordTable();
  ImportFromEarlierSong();
  return S_OK;
}

void CArrangeDoc::ImportFromEarlierSong() {
  DWORD kind = 0;
  if (!m_pClientInfo || FAILED(m_pClientInfo->GetData(MPDATA_FILETYPE, 0, nullptr, MPDATA_FILETYPE_SIZE, &kind)) ||
      (kind != FILETYPE_EARLIER_SONG && kind != FILETYPE_EARLIER_SONG_WAVES))
    return;
  WCHAR* title = nullptr;
  WCHAR* path = nullptr;
  if (!GetSongData2(&title, &path)) return;
  // The path is copied before both strings are freed. A null path becomes an empty file name, and
  // CoTaskMemFree accepts null.
  const CString file = path ? CString(path) : CString();
  CoTaskMemFree(title);
  CoTaskMemFree(path);
  m_pEditor->CreateStyleTracks();
  m_pEditor->ImportStyle(file);
}

void CArrangeDoc::OnDisconnect() {
  if (m_pServices) m_pServices->Release();
  m_pServices = nullptr;
  if (!m_notifyWnd.GetSafeHwnd()) m_notifyWnd.m_pEditor = nullptr;
}

// ---------------------------------------------------------------- song access

BOOL CArrangeDoc::SetTrack(POSITION* track, const _MPTRACKINFO* rec, DWORD mask) {
  if (!m_pEventList) {
    // A written attachment passes with the call, as the host takes it whatever it answers.
    if ((mask & MPMASK_ATTACHED) && rec->attach) rec->attach->Release();
    return FALSE;
  }
  // After a successful Set the caller's handle takes the position that ids then holds, so an older
  // copy of it should not be used any more. On failure it stays unchanged.
  MPOBJECTID ids{*track, nullptr, nullptr};
  if (FAILED(m_pEventList->Set(&ids, MPLEVEL_TRACK, rec, mask))) return FALSE;
  *track = ids.track;
  return TRUE;
}

BOOL CArrangeDoc::InsertTrack(POSITION* track, const _MPTRACKINFO* rec) {
  if (!m_pEventList) return FALSE;
  // Goes in empty and comes back with the new track's position.
  MPOBJECTID ids{nullptr, nullptr, nullptr};
  if (FAILED(m_pEventList->Insert(&ids, MPLEVEL_TRACK, rec))) return FALSE;
  *track = ids.track;
  return TRUE;
}

BOOL CArrangeDoc::DeleteTrack(POSITION track) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, nullptr, nullptr};
  return SUCCEEDED(m_pEventList->Delete(MPLEVEL_TRACK, &ids));
}

BOOL CArrangeDoc::DeleteBlock(POSITION track, POSITION block) {
  if (!m_pEventList) return FALSE;
  // A block is addressed together with its track; the level tells the host which of the two to
  // delete.
  MPOBJECTID ids{track, block, nullptr};
  return SUCCEEDED(m_pEventList->Delete(MPLEVEL_BLOCK, &ids));
}

BOOL CArrangeDoc::GetPortCounts(int* appCount, int* songCount) {
  if (!m_pServices) return FALSE;
  MPPORTLIST lists[2] = {};
  // Index 0 is the application's list and 1 the song's. Each list is freed as soon as it is read,
  // so a failure on the second leaves nothing behind, and the two outputs are written only when
  // both succeed.
  for (int song = 0; song < 2; ++song) {
    if (FAILED(m_pServices->GetPortList(song, &lists[song]))) return FALSE;
    for (DWORD i = 0; i < lists[song].count; ++i) CoTaskMemFree(lists[song].entries[i].name);
    CoTaskMemFree(lists[song].entries);
  }
  *appCount = static_cast<int>(lists[0].count);
  *songCount = static_cast<int>(lists[1].count);
  return TRUE;
}

// TRUE means that the list could be read, not that the index exists: past the end, name and id
// stay as the caller set them.
BOOL CArrangeDoc::GetPortEntry(int index, CString* name, int* id, BOOL appList) {
  if (!m_pServices) return FALSE;
  MPPORTLIST list{};
  if (FAILED(m_pServices->GetPortList(appList ? FALSE : TRUE, &list))) return FALSE;
  // The loop goes on after the match because the name of each entry has to be freed.
  for (DWORD i = 0; i < list.count; ++i) {
    if (static_cast<int>(i) == index) {
      if (name) *name = zep::FromUtf16(list.entries[i].name ? list.entries[i].name : u"").c_str();
      if (id) *id = static_cast<int>(list.entries[i].port);
    }
    CoTaskMemFree(list.entries[i].name);
  }
  CoTaskMemFree(list.entries);
  return TRUE;
}

BOOL CArrangeDoc::GetPPQN(int* out) {
  // Falls back to 480 when the host gives no time base or one that is not positive, so callers can
  // divide by the result.
  int base = 0;
  *out = GetTimeValue(2, &base) && base > 0 ? base : 480;
  return TRUE;
}

BOOL CArrangeDoc::GetPosition(DWORD* tick) {
  MPSONGPOSITION p{0, MPTIME_TICKS, 0};
  if (!GetSongPositionDD6(&p)) return FALSE;
  *tick = static_cast<DWORD>(p.time);
  return TRUE;
}

BOOL CArrangeDoc::SetPosition(int64_t t, int flag) {
  // The flag is stored before the host is asked, and stays even if the request fails.
  m_positionSet = flag;
  MPSONGPOSITION p{t, MPTIME_TICKS, 0};
  return SetSongData(MPDATA_POSITION, 0, sizeof p, &p);
}

BOOL CArrangeDoc::SendPlayRequest() { return SetSongData(MPDATA_CLEARSTATE, 0, 0, nullptr); }

BOOL CArrangeDoc::SendEventNow(tagMPEVENT* rec, DWORD flags) {
  if (!m_pSite || !rec) return FALSE;
  CString name;
  int id = 0;
  // An index past the list leaves the name empty and the id 0, which is how a missing port is
  // recognised here.
  if (!GetPortEntry(static_cast<int>(rec->port), &name, &id, FALSE) || (name.IsEmpty() && id == 0)) return FALSE;
  // On entry rec->port is an index into the song's ports; from here on it is the port's id. A
  // caller that sends the same record again must set the index anew.
  rec->port = static_cast<DWORD>(id);
  return SUCCEEDED(m_pSite->Request(rec, flags));
}

// ---------------------------------------------------------------- playback

void CArrangeDoc::Process(IMPEventListLocal* sink, const EventRange& r) {
  // Held for the whole call, so monitors and chords cannot change in the middle of a window.
  CSingleLock hold(&m_lock, TRUE);
  CView* view = GetFirstView();
  const HWND target = view ? view->GetSafeHwnd() : nullptr;
  // The branches exclude each other: a call that carries several occasions is handled as the first
  // that matches. Window messages are posted rather than sent, so playback does not wait for the
  // view while it holds the lock.
  if (r.occasions & MPOCCASION_START) {
    ++m_counts.start;
    if (target) ::PostMessage(target, WM_ARRANGE_PLAY, 0, 0);
    StartMonitors(r.start, sink);
    m_pEditor->StartStylePlay(r.start, sink, 0);
  } else if (r.occasions & MPOCCASION_STOP) {
    ++m_counts.stop;
    if (target) ::PostMessage(target, WM_ARRANGE_PLAY, 2, 0);
    StopMonitors(sink);
    m_pEditor->StopStylePlay(r.end, sink);
  } else if (r.occasions & MPOCCASION_PLAYBACK) {
    ++m_counts.window;
    if (r.end > r.start) {
      // The host's end is exclusive, while the players take the last tick itself: a window from 0
      // to 480 plays 0 to 479. An empty window is counted but plays nothing.
      PlayMonitors(r.start, r.end - 1, sink);
      m_pEditor->PlayStyleWindow(r.start, r.end - 1, sink, 0);
    }
  } else if (r.occasions & MPOCCASION_JUMP) {
    ++m_counts.jump;
    // Sounding style notes are ended at the old place before playback begins again at the new one.
    m_pEditor->StopStylePlay(r.end, sink);
    m_pEditor->StartStylePlay(r.start, sink, 0);
  }
}

// The list holds bare pointers without owning them and each block once, so a block must be removed
// before it is destroyed.
void CArrangeDoc::AddMonitorBlock(CStyleBlk* blk) {
  CSingleLock hold(&m_lock, TRUE);
  if (std::find(m_monitors.begin(), m_monitors.end(), blk) == m_monitors.end()) m_monitors.push_back(blk);
}

void CArrangeDoc::RemoveMonitorBlock(CStyleBlk* blk) {
  CSingleLock hold(&m_lock, TRUE);
  m_monitors.erase(std::remove(m_monitors.begin(), m_monitors.end(), blk), m_monitors.end());
}

// This and the other monitor helpers take no lock themselves; they rely on the one Process holds.
void CArrangeDoc::StartMonitors(int64_t t, IMPEventListLocal* sink) {
  for (CStyleBlk* b : m_monitors) b->BeginAt(t, sink, [&](int64_t at) { BeginMonitor(b, at, sink); });
}

void CArrangeDoc::PlayMonitors(int64_t from, int64_t to, IMPEventListLocal* sink) {
  for (CStyleBlk* b : m_monitors) b->PlayWindow(from, to, sink, [&](int64_t at) { BeginMonitor(b, at, sink); });
}

void CArrangeDoc::BeginMonitor(CStyleBlk* b, int64_t at, IMPEventListLocal* sink) {
  // The block must have the editor's playback run before Start, which makes monitors and style
  // playback share one run.
  b->SetRun(&m_pEditor->PlaybackRun());
  b->Start(at, sink, 0, TRUE, TRUE);
}

void CArrangeDoc::StopMonitors(IMPEventListLocal* sink) {
  for (CStyleBlk* b : m_monitors) b->EndPlay(sink);
}

// Collects into local variables under the read guard and takes m_lock just for the exchange, so
// playback is not held up while the events are walked. If the song cannot be read, the old table
// stays; without a marker block it becomes empty.
void CArrangeDoc::RebuildChordTable() {
  std::vector<ChordEntry> chords;
  DWORD songEnd = 0;
  {
    CDocReadGuard read(this);
    if (!read.IsOpen()) return;
    tagMPEVENT rec{};
    POSITION e = nullptr, next = nullptr;
    const POSITION track = m_pEditor->m_markerTrack, block = m_pEditor->m_markerBlock;
    if (track && block && GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0000)) {
      while (e) {
        // The test also guarantees at least eight bytes, which makes reading data[4] to data[7]
        // valid.
        if (rec.kind == MPEVENT_META && chord::IsChordEvent(rec.data, rec.length))
          chords.push_back({rec.time, ChordCodeOf(rec.data[4], rec.data[5], rec.data[6], rec.data[7])});
        if (!next || !GetNextEventEx(track, block, &e, &rec, &next, 0x3F0000)) break;
      }
      ClearEventRecord(&rec);
    }
    songEnd = m_pEditor->GetSongEnd();
  }
  CSingleLock hold(&m_lock, TRUE);
  m_chords = std::move(chords);
  m_songEnd = songEnd;
}

// Gives the chord in force at t and the next change. With chords at 480 and 1920, t = 0 yields no
// chord since 0 and the next at 480; t = 960 yields 480 and 1920; t = 1920 yields the last chord
// as both codes, with the song's end as the next time. The table has to be in ascending time
// order.
BOOL CArrangeDoc::GetChordAt(int64_t t, int64_t* previousTime, DWORD* previousCode, int64_t* nextTime,
                             DWORD* nextCode) {
  // The table is swapped under the lock by its rebuild; playback already holds it (the lock
  // is taken again by the same thread), an expansion on the window's thread waits for it.
  CSingleLock hold(&m_lock, TRUE);
  if (m_chords.empty()) {
    *previousTime = 0;
    *previousCode = kNoChord;
    *nextTime = m_songEnd;
    *nextCode = kNoChord;
    return TRUE;
  }
  if (t >= m_chords.back().time) {
    *previousTime = m_chords.back().time;
    *previousCode = m_chords.back().code;
    *nextTime = m_songEnd;
    *nextCode = m_chords.back().code;
    return TRUE;
  }
  // The last chord lies after t here, so the scan always ends at an entry.
  for (size_t i = 0; i < m_chords.size(); ++i) {
    if (m_chords[i].time <= t) continue;
    *nextTime = m_chords[i].time;
    *nextCode = m_chords[i].code;
    *previousTime = i ? m_chords[i - 1].time : 0;
    *previousCode = i ? m_chords[i - 1].code : kNoChord;
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- notifications and selection

void CArrangeDoc::PostToViews(int64_t position) {
  // The message carries 32 bits, so the upper half is cut off and a value with bit 31 set is
  // dropped. The 1 posted below marks a position, beside the 0 and 2 that Process posts for start
  // and stop.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(position & 0xFFFFFFFF));
  if (low < 0) return;
  CSingleLock hold(&m_lock, TRUE);
  if (CView* view = GetFirstView(); view && view->GetSafeHwnd())
    ::PostMessage(view->GetSafeHwnd(), WM_ARRANGE_PLAY, 1, static_cast<LPARAM>(low));
}

// The pointer leads into m_selection, so use it before another set is added or the list is
// cleared. Without create, an unknown block gives null.
std::vector<POSITION>* CArrangeDoc::SetOf(POSITION block, POSITION track, bool create) {
  const SelectionKey key{block, track};
  for (auto& [k, set] : m_selection)
    if (k == key) return &set;
  if (!create) return nullptr;
  m_selection.push_back({key, {}});
  return &m_selection.back().second;
}

void CArrangeDoc::UpdateSelection(const tagMPNOTIFY& n) {
  if (n.level != MPLEVEL_EVENT || n.value != 0) return;
  // Either bit of the mask adds the event, once. Without them the event is taken out of its set,
  // and a record that names neither track nor block clears the whole selection.
  if (n.code & 0x80008000) {
    std::vector<POSITION>* set = SetOf(n.first.block, n.first.track, true);
    if (std::find(set->begin(), set->end(), n.first.event) == set->end()) set->push_back(n.first.event);
  } else if (n.first.track || n.first.block) {
    if (std::vector<POSITION>* set = SetOf(n.first.block, n.first.track, false))
      set->erase(std::remove(set->begin(), set->end(), n.first.event), set->end());
  } else {
    m_selection.clear();
  }
}

void CArrangeDoc::FollowEdit(const tagMPNOTIFY& n) {
  // Comes before the lookup because it may create the very set that is looked up next.
  if (n.code & 0x8000) UpdateSelection(n);
  std::vector<POSITION>* set = SetOf(n.first.block, n.first.track, false);
  if (!set) return;
  if (n.code & 0x40000) {
    set->erase(std::remove(set->begin(), set->end(), n.first.event), set->end());
  } else if ((n.code & (0x200000 | 0x80000 | 0x10000)) && n.second.event) {
    // The edited event has a new position, which takes the old one's place so that the event stays
    // selected.
    std::replace(set->begin(), set->end(), n.first.event, n.second.event);
  }
}

void CArrangeDoc::OnHostNotify(const tagMPNOTIFY* record) {
  const GUID& k = record->kind;
  // The program's zoom keys come as MPNOTIFY_ZOOM for the window to act on.
  if (k != MPNOTIFY_SELECT && k != MPNOTIFY_EDIT && k != MPNOTIFY_KEYSIG && k != MPNOTIFY_METER &&
      k != MPNOTIFY_SCORE && k != MPNOTIFY_PORTS && k != MPNOTIFY_UNDO && k != MPNOTIFY_ZOOM)
    return;
  // The selection is brought up to date before the message is queued, so the editor finds it
  // current when it handles the message.
  if (k == MPNOTIFY_SELECT) UpdateSelection(*record);
  if ((k == MPNOTIFY_EDIT || k == MPNOTIFY_KEYSIG || k == MPNOTIFY_METER) && record->level == MPLEVEL_EVENT)
    FollowEdit(*record);
  if (m_pEditor) {
    // This object lives only to the end of the block, so QueueNotify must take what it needs
    // before it returns.
    CMPmsg msg(*record);
    m_pEditor->QueueNotify(nullptr, &msg);
  }
}

// Deselecting leaves empty sets behind, so the sets themselves have to be looked at, not just
// their number.
BOOL CArrangeDoc::IsSelectionEmpty() const {
  for (const auto& [k, set] : m_selection)
    if (!set.empty()) return FALSE;
  return TRUE;
}

BOOL CArrangeDoc::IsEventSelected(POSITION event) const {
  // The block comes first in the key; selections in blocks other than the marker block do not
  // count here.
  const SelectionKey key{m_pEditor->m_markerBlock, m_pEditor->m_markerTrack};
  for (const auto& [k, set] : m_selection)
    if (k == key) return std::find(set.begin(), set.end(), event) != set.end();
  return FALSE;
}

void CArrangeDoc::AddSelectedEvent(POSITION event) {
  std::vector<POSITION>* set = SetOf(m_pEditor->m_markerBlock, m_pEditor->m_markerTrack, true);
  if (std::find(set->begin(), set->end(), event) == set->end()) set->push_back(event);
}

void CArrangeDoc::RemoveSelectedEvent(POSITION event) {
  if (std::vector<POSITION>* set = SetOf(m_pEditor->m_markerBlock, m_pEditor->m_markerTrack, false))
    set->erase(std::remove(set->begin(), set->end(), event), set->end());
}

int CArrangeDoc::CountSelectedEvents(POSITION track, POSITION block) const {
  for (const auto& [k, set] : m_selection)
    if (k.block == block && k.track == track) return static_cast<int>(set.size());
  return 0;
}

// ---------------------------------------------------------------- persistence

void CArrangeDoc::Serialize(CArchive& ar) {
  m_pEditor->Serialize(ar);
  // Loading marks the document as modified, storing clears the mark.
  SetModifiedFlag(ar.IsLoading());
}

STDMETHODIMP CArrangeDoc::ModePart::ProcessEvents(IMPEventListLocal* events, EventRange* range) {
  // The host calls from outside the module, so MFC needs this module's state made current before
  // any of its code runs.
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (range) m_doc->Process(events, *range);
  return S_OK;
}

STDMETHODIMP CArrangeDoc::ModePart::GetModes(int* first, int* current, int* supported) {
  if (!first || !current || !supported) return E_POINTER;
  *first = 2;
  *current = m_doc->m_mode;
  *supported = 7;
  return S_OK;
}

STDMETHODIMP CArrangeDoc::ModePart::SetMode(int mode) {
  m_doc->m_mode = mode;
  return S_OK;
}

STDMETHODIMP CArrangeDoc::PagesPart::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // By COM's rule the caller frees the array with CoTaskMemFree, so it must come from the matching
  // allocator.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = kArrangePage;
  return S_OK;
}

// Hands out the document without adding a reference, so the pointer is good only while the caller
// keeps the document alive in another way.
STDMETHODIMP CArrangeDoc::ArrangePart::GetDocument(CArrangeDoc** out) {
  if (!out) return E_POINTER;
  *out = m_doc;
  return S_OK;
}

STDMETHODIMP CArrangeDoc::PersistPart::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = kArrangeDocument;
  return S_OK;
}

STDMETHODIMP CArrangeDoc::PersistPart::IsDirty() { return m_doc->IsModified() ? S_OK : S_FALSE; }

HRESULT CArrangeDoc::SerializeStream(IStream* stream, UINT mode) {
  AFX_MANAGE_STATE(m_pModuleState);
  if (!stream) return E_POINTER;
  // Load and Save share this path and differ in the archive mode alone; a failed archive is
  // reported as E_FAIL.
  return ArchiveOverStream(stream, mode, [this](CArchive& ar) { Serialize(ar); }) ? S_OK : E_FAIL;
}

STDMETHODIMP CArrangeDoc::PersistPart::Load(IStream* stream) { return m_doc->SerializeStream(stream, CArchive::load); }

// The flag for clearing the modified mark is not used: Serialize clears it on each store.
STDMETHODIMP CArrangeDoc::PersistPart::Save(IStream* stream, BOOL) {
  return m_doc->SerializeStream(stream, CArchive::store);
}

STDMETHODIMP CArrangeDoc::PersistPart::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 0;
  return S_OK;
}
