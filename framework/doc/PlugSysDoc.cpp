/*
 * Ties a document to the host's song and wraps the host's interfaces in calls that mostly answer
 * TRUE or FALSE. Connect keeps the interfaces and subscribes two sinks, whose calls flow on to the
 * views; Disconnect undoes this. The track, block and event wrappers pack positions into an
 * MPOBJECTID, call m_pEventList, and bring the times of blocks and events they read to ticks
 * through FixRecord. The selection code walks the song with these wrappers and fills lists the
 * document owns. Edit and read brackets exclude each other through two flags, and the guard
 * classes open and close them.
 */
#include "framework/doc/PlugSysDoc.h"

#include <cstring>
#include <string>

#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Module.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNCREATE(CPlugSysDoc, CDocument)

BEGIN_MESSAGE_MAP(CPlugSysDoc, CDocument)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kAllTracks = 31;
constexpr DWORD kAllBlocks = 0x1F;
// The same bits as kAllBlocks with the top bit added.
constexpr DWORD kSelectedBlocks = 0x8000001F;
constexpr DWORD kSelectedEvents = 0x803F0FFF;
// The records written under this mask are zero apart from their flags, so a wider mask would also
// need the other fields filled in.
constexpr DWORD kSelectionMask = MPMASK_SELECTION;
constexpr DWORD kSelectedFlag = 0x4;

// A block read leaves the name with the caller as COM task memory. Clearing the pointer allows a
// second call on the same record, since CoTaskMemFree ignores null.
void FreeBlockName(_MPBLOCKINFO* rec) {
  CoTaskMemFree(rec->name);
  rec->name = nullptr;
}

// Frees the payload of a record the document read for itself and will not hand on.
void DropEventPayload(tagMPEVENT* rec) { ClearEventRecord(rec); }

// Takes the pointer by reference so that the member itself becomes null and a repeated call does
// nothing.
template <class I>
void ReleaseAndClear(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

// Finds the host's connection point for iid and subscribes the sink there. The container and the
// point are released again before returning; the cookie is what the caller must keep, as
// UnadviseOn needs it.
HRESULT AdviseOn(IUnknown* host, REFIID iid, IUnknown* sink, DWORD* cookie) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
      !container)
    return E_NOINTERFACE;
  IConnectionPoint* point = nullptr;
  HRESULT hr = container->FindConnectionPoint(iid, &point);
  container->Release();
  // A success code that comes with a null point is turned into E_FAIL, so a caller never takes it
  // for a subscription.
  if (FAILED(hr) || !point) return FAILED(hr) ? hr : E_FAIL;
  hr = point->Advise(sink, cookie);
  point->Release();
  return hr;
}

// Looks the connection point up again from the host, because AdviseOn kept nothing but the cookie.
// Host and iid must therefore be the same as at the subscription. A failure ends it silently.
void UnadviseOn(IUnknown* host, REFIID iid, DWORD cookie) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
      !container)
    return;
  IConnectionPoint* point = nullptr;
  if (SUCCEEDED(container->FindConnectionPoint(iid, &point)) && point) {
    point->Unadvise(cookie);
    point->Release();
  }
  container->Release();
}

// ---------------------------------------------------------------- lifetime and COM

CPlugSysDoc::CPlugSysDoc() {
  // The module stays locked while the document lives; the destructor gives the lock back as its
  // last step.
  zep::com::Module::Lock();
  // An MFC document normally deletes itself when its last view goes. Here the reference count
  // decides, through OnFinalRelease.
  m_bAutoDelete = FALSE;
}

CPlugSysDoc::~CPlugSysDoc() {
  // GetNext moves p on before the key is deleted, so the walk does not depend on the deleted
  // object. The list holds raw pointers, and RemoveAll alone would leak the keys.
  for (POSITION p = m_selBlocks.GetHeadPosition(); p;) delete m_selBlocks.GetNext(p);
  m_selBlocks.RemoveAll();
  EmptyEventSelection();
  zep::com::Module::Unlock();
}

// The client part stands for the whole document. InternalQueryInterface answers IID_IUnknown with
// the same part, because COM compares objects by that one pointer.
IUnknown* CPlugSysDoc::GetIdentity() { return &m_client; }

ULONG CPlugSysDoc::InternalAddRef() { return ++m_dwRef; }

// A release at zero is ignored instead of wrapping the count around. The new count is copied to n
// first because OnFinalRelease deletes the document and m_dwRef with it.
ULONG CPlugSysDoc::InternalRelease() {
  if (m_dwRef == 0) return 0;
  ULONG n = --m_dwRef;
  if (n == 0) OnFinalRelease();
  return n;
}

void CPlugSysDoc::OnFinalRelease() { delete this; }

// Asked for interfaces beyond the three the base knows. An override returns the bare pointer
// without AddRef, as InternalQueryInterface adds the reference itself.
void* CPlugSysDoc::FindInterface(REFIID) { return nullptr; }

HRESULT CPlugSysDoc::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IMPClient) *out = static_cast<IMPClient*>(&m_client);
  else if (iid == IID_IMPNotifySink) *out = static_cast<IMPNotifySink*>(&m_notify);
  else if (iid == IID_IMPPositionSink) *out = static_cast<IMPPositionSink*>(&m_position);
  else *out = FindInterface(iid);
  if (!*out) return E_NOINTERFACE;
  InternalAddRef();
  return S_OK;
}

BOOL CPlugSysDoc::OnNewDocument() { return CDocument::OnNewDocument() ? TRUE : FALSE; }

STDMETHODIMP CPlugSysDoc::ClientPart::Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved,
                                              DWORD* occasions) {
  // Calls from the host arrive under the host's MFC module state. The macro switches to the
  // document's own module until the function returns, so that resources and the application object
  // are looked up there.
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  return m_doc->Connect(host, site, mode, reserved, occasions);
}

STDMETHODIMP CPlugSysDoc::ClientPart::Disconnect() {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  return m_doc->Disconnect();
}

STDMETHODIMP CPlugSysDoc::NotifyPart::OnNotify(const tagMPNOTIFY* record) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  // The record is tested here because CPlugSysDoc::OnHostNotify dereferences it at once; the host
  // gets S_OK either way.
  if (record) m_doc->OnHostNotify(record);
  return S_OK;
}

STDMETHODIMP CPlugSysDoc::PositionPart::OnPosition(int64_t position) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  m_doc->PostToViews(position);
  return S_OK;
}

HRESULT CPlugSysDoc::Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved, DWORD* occasions) {
  // One host at a time: a second connection would leak the first and advise twice.
  if (m_pHost) return E_UNEXPECTED;
  // Nothing has been stored before these two checks, so they can return without cleaning up.
  if (!(mode & 1)) return E_FAIL;
  if (!host || !occasions) return E_POINTER;
  m_pHost = host;
  host->AddRef();
  // The three results are not checked. A failed query leaves its pointer null, and the wrappers
  // then answer FALSE.
  host->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&m_pEventList));
  host->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void**>(&m_pClientInfo));
  host->QueryInterface(IID_IMPTimeInfo, reinterpret_cast<void**>(&m_pTimeInfo));
  m_pSite = site;
  if (site) site->AddRef();
  // The cookie goes through a local so that the member keeps its old value when the subscription
  // fails. Disconnect takes zero to mean that there is nothing to cancel.
  DWORD cookie = 0;
  if (SUCCEEDED(AdviseOn(host, IID_IMPNotifySink, static_cast<IMPNotifySink*>(&m_notify), &cookie)))
    m_dwNotifyCookie = cookie;
  cookie = 0;
  if (SUCCEEDED(AdviseOn(host, IID_IMPPositionSink, static_cast<IMPPositionSink*>(&m_position), &cookie)))
    m_dwPositionCookie = cookie;
  // OnConnect comes after the interfaces are stored and the sinks subscribed, so an override can
  // already use the wrappers.
  if (FAILED(OnConnect(host, mode, reserved, occasions)) || !IsReady()) {
    // Keep the document alive through its own disconnection.
    InternalAddRef();
    m_client.Disconnect();
    // This may be the last reference and delete the document, so no member is touched after it.
    InternalRelease();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CPlugSysDoc::OnConnect(IUnknown*, DWORD, DWORD, DWORD* occasions) {
  if (occasions) *occasions = 0;
  return S_OK;
}

// The host is released last because cancelling the subscriptions needs it, and it is still there
// for OnDisconnect. The event list, client info, time info and site are already gone by then, so
// an override of OnDisconnect cannot use the wrappers built on them. A repeated call finds null
// pointers and zero cookies and merely runs OnDisconnect again.
HRESULT CPlugSysDoc::Disconnect() {
  ReleaseAndClear(m_pEventList);
  ReleaseAndClear(m_pClientInfo);
  ReleaseAndClear(m_pTimeInfo);
  ReleaseAndClear(m_pSite);
  if (m_pHost && m_dwNotifyCookie) UnadviseOn(m_pHost, IID_IMPNotifySink, m_dwNotifyCookie);
  if (m_pHost && m_dwPositionCookie) UnadviseOn(m_pHost, IID_IMPPositionSink, m_dwPositionCookie);
  OnDisconnect();
  ReleaseAndClear(m_pHost);
  m_dwNotifyCookie = m_dwPositionCookie = 0;
  return S_OK;
}

// Answers from the interfaces kept by Connect and does not ask the host for others. The caller
// owns the reference added here. Before a connection and after Disconnect the answer is
// E_NOINTERFACE.
HRESULT CPlugSysDoc::GetHostInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IUnknown* kept = nullptr;
  if (iid == IID_IMPEventList) kept = m_pEventList;
  else if (iid == IID_IMPClientInfo) kept = m_pClientInfo;
  else if (iid == IID_IMPTimeInfo) kept = m_pTimeInfo;
  if (!kept) return E_NOINTERFACE;
  kept->AddRef();
  *out = kept;
  return S_OK;
}

// ---------------------------------------------------------------- views

void CPlugSysDoc::OnHostNotify(const tagMPNOTIFY* record) {
  // The message object lives on this stack and UpdateAllViews calls the views directly, so a view
  // must copy what it wants to keep.
  CMPmsg msg(*record);
  UpdateAllViews(nullptr, 0, &msg);
}

void CPlugSysDoc::PostToViews(int64_t position) {
  // The low 32 bits are read as a signed number and negative results are dropped: -1 goes no
  // further, while 0x100000005 reaches the views as 5.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(position & 0xFFFFFFFF));
  if (low < 0) return;
  // Held for the walk over the view list. PostMessage does not wait for the views, so the lock is
  // not kept while they handle the position.
  Lock();
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* view = GetNextView(p);
    if (view && view->m_hWnd) ::PostMessage(view->m_hWnd, WM_MP_POSITION, 0, static_cast<LPARAM>(low));
  }
  Unlock();
}

CView* CPlugSysDoc::GetFirstView() const {
  POSITION p = GetFirstViewPosition();
  return p ? GetNextView(p) : nullptr;
}

// ---------------------------------------------------------------- record fix-up

BOOL CPlugSysDoc::FixRecord(int level, void* record) {
  // Converts the record's times to ticks in place. On failure the payload is freed and its pointer
  // cleared, so a caller that gets FALSE has nothing to release. A record already in ticks passes
  // without the host's time interface, and levels other than event and block pass untouched.
  if (level == MPLEVEL_EVENT) {
    auto* e = static_cast<tagMPEVENT*>(record);
    if (e->format == MPTIME_TICKS) return TRUE;
    int64_t out = 0;
    if (!ConvertTime(e->time, e->format, 0, &out, MPTIME_TICKS, 0)) {
      // The kind decides which pointer is the payload: the path for audio, the data for the data
      // kinds.
      if (e->kind == MPEVENT_AUDIO) {
        CoTaskMemFree(e->path);
        e->path = nullptr;
      } else if (IsDataEventKind(e->kind)) {
        CoTaskMemFree(e->data);
        e->data = nullptr;
      }
      return FALSE;
    }
    e->time = out;
    e->format = MPTIME_TICKS;
    return TRUE;
  }
  if (level == MPLEVEL_BLOCK) {
    auto* b = static_cast<_MPBLOCKINFO*>(record);
    if (b->format == MPTIME_TICKS) return TRUE;
    // Both ends are converted into locals first, so a failure on the second cannot leave a record
    // with one end in ticks and the other in the old format.
    int64_t start = 0, end = 0;
    if (!ConvertTime(b->start, b->format, 0, &start, MPTIME_TICKS, 0) ||
        !ConvertTime(b->end, b->format, 0, &end, MPTIME_TICKS, 0)) {
      FreeBlockName(b);
      return FALSE;
    }
    b->start = start;
    b->end = end;
    b->format = MPTIME_TICKS;
  }
  return TRUE;
}

// ---------------------------------------------------------------- wrappers

BOOL CPlugSysDoc::GetFirstTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter) {
  // TRUE does not mean that a track was found: the host can succeed and return a null position.
  // The loops in this file therefore test both the result and the track.
  if (!m_pEventList) return FALSE;
  std::memset(rec, 0, sizeof *rec);
  MPOBJECTID ids{};
  HRESULT hr = m_pEventList->GetFirst(&ids, MPLEVEL_TRACK, rec, next, filter);
  *track = ids.track;
  return SUCCEEDED(hr);
}

BOOL CPlugSysDoc::GetNextTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter) {
  if (!m_pEventList) return FALSE;
  // Wipes the record without freeing anything, so the caller has to free the previous track's name
  // before asking for the next.
  std::memset(rec, 0, sizeof *rec);
  MPOBJECTID ids{*track, nullptr, nullptr};
  HRESULT hr = m_pEventList->GetNext(&ids, MPLEVEL_TRACK, rec, next, filter);
  *track = ids.track;
  return SUCCEEDED(hr);
}

BOOL CPlugSysDoc::GetTrack(POSITION track, _MPTRACKINFO* rec, DWORD filter) {
  if (!m_pEventList) return FALSE;
  std::memset(rec, 0, sizeof *rec);
  MPOBJECTID ids{track, nullptr, nullptr};
  return SUCCEEDED(m_pEventList->Get(&ids, MPLEVEL_TRACK, rec, filter));
}

BOOL CPlugSysDoc::GetFirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next, DWORD filter) {
  if (!m_pEventList) return FALSE;
  // Unlike the track wrappers, this one does not zero the record; callers here pass one that is
  // already zeroed.
  MPOBJECTID ids{track, nullptr, nullptr};
  if (FAILED(m_pEventList->GetFirst(&ids, MPLEVEL_BLOCK, rec, next, filter))) return FALSE;
  *block = ids.block;
  // With no block found there is nothing to convert, and the answer is TRUE with a null *block.
  return ids.block ? FixRecord(MPLEVEL_BLOCK, rec) : TRUE;
}

BOOL CPlugSysDoc::GetNextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next, DWORD filter) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, *block, nullptr};
  if (FAILED(m_pEventList->GetNext(&ids, MPLEVEL_BLOCK, rec, next, filter))) return FALSE;
  *block = ids.block;
  return ids.block ? FixRecord(MPLEVEL_BLOCK, rec) : TRUE;
}

BOOL CPlugSysDoc::GetBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec, DWORD filter) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, block, nullptr};
  if (FAILED(m_pEventList->Get(&ids, MPLEVEL_BLOCK, rec, filter))) return FALSE;
  return FixRecord(MPLEVEL_BLOCK, rec);
}

BOOL CPlugSysDoc::SetBlock(POSITION track, POSITION* block, const _MPBLOCKINFO* rec, DWORD mask) {
  if (!m_pEventList) return FALSE;
  // The position goes in and comes back through ids. *block takes over what the host returns and
  // stays as it was on failure.
  MPOBJECTID ids{track, *block, nullptr};
  if (FAILED(m_pEventList->Set(&ids, MPLEVEL_BLOCK, rec, mask))) return FALSE;
  *block = ids.block;
  return TRUE;
}

BOOL CPlugSysDoc::GetFirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next,
                                DWORD filter) {
  if (!m_pEventList) return FALSE;
  *event = nullptr;
  // Overwrites the record without freeing it, so it must not own a payload at this point.
  // GetPrevEventEx, in contrast, clears it properly first.
  std::memset(rec, 0, sizeof *rec);
  MPOBJECTID ids{track, block, nullptr};
  if (FAILED(m_pEventList->GetFirst(&ids, MPLEVEL_EVENT, rec, next, filter))) return FALSE;
  *event = ids.event;
  return ids.event ? FixRecord(MPLEVEL_EVENT, rec) : TRUE;
}

BOOL CPlugSysDoc::GetEvent(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec, DWORD filter) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, block, event};
  if (FAILED(m_pEventList->Get(&ids, MPLEVEL_EVENT, rec, filter))) return FALSE;
  return FixRecord(MPLEVEL_EVENT, rec);
}

// Turns a time in the song into a time within the block, not below zero. With a block starting at
// 960, 1200 becomes 240 and 900 becomes 0. The record's time must be in ticks, since GetBlock
// delivers the start in ticks.
BOOL CPlugSysDoc::MakeRelative(POSITION track, POSITION block, tagMPEVENT* rec) {
  _MPBLOCKINFO b{};
  if (!GetBlock(track, block, &b, 0)) return FALSE;
  FreeBlockName(&b);
  int64_t t = rec->time - b.start;
  rec->time = t < 0 ? 0 : t;
  return TRUE;
}

BOOL CPlugSysDoc::SetEvent(POSITION track, POSITION block, POSITION* event, const tagMPEVENT* rec, DWORD mask,
                           BOOL relative) {
  if (!m_pEventList) return FALSE;
  // The caller's record keeps its song time, as MakeRelative changes the copy. The copy is
  // shallow: its payload pointers are still the caller's, so nothing is freed here.
  tagMPEVENT copy = *rec;
  if (relative && !MakeRelative(track, block, &copy)) return FALSE;
  MPOBJECTID ids{track, block, *event};
  if (FAILED(m_pEventList->Set(&ids, MPLEVEL_EVENT, &copy, mask))) return FALSE;
  *event = ids.event;
  return TRUE;
}

BOOL CPlugSysDoc::InsertEvent(POSITION track, POSITION block, const tagMPEVENT* rec, POSITION* event,
                              BOOL relative) {
  if (!m_pEventList) return FALSE;
  tagMPEVENT copy = *rec;
  if (relative && !MakeRelative(track, block, &copy)) return FALSE;
  MPOBJECTID ids{track, block, nullptr};
  if (FAILED(m_pEventList->Insert(&ids, MPLEVEL_EVENT, &copy))) return FALSE;
  // The new position is optional here, while SetEvent needs a valid pointer because it also reads
  // the position from it.
  if (event) *event = ids.event;
  return TRUE;
}

BOOL CPlugSysDoc::DeleteEvent(POSITION track, POSITION block, POSITION event) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, block, event};
  return SUCCEEDED(m_pEventList->Delete(MPLEVEL_EVENT, &ids));
}

BOOL CPlugSysDoc::GetFirstEventEx(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next,
                                  DWORD filter) {
  if (!m_pEventList) return FALSE;
  // Read into a local first, so the caller's record stays unchanged when the host fails or finds
  // no event. Otherwise the payload passes to rec, whose earlier content is overwritten without
  // being freed.
  tagMPEVENT read{};
  MPOBJECTID ids{track, block, nullptr};
  if (FAILED(m_pEventList->GetFirst(&ids, MPLEVEL_EVENT, &read, next, filter))) return FALSE;
  *event = ids.event;
  if (!ids.event) return TRUE;
  *rec = read;
  return FixRecord(MPLEVEL_EVENT, rec);
}

BOOL CPlugSysDoc::GetPrevEventEx(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next,
                                 DWORD filter) {
  if (!m_pEventList) return FALSE;
  // Frees the payload of the previous step, so one record can serve a whole backward walk. It must
  // therefore be initialised before the first call.
  ClearEventRecord(rec);
  MPOBJECTID ids{track, block, *event};
  if (FAILED(m_pEventList->GetPrev(&ids, MPLEVEL_EVENT, rec, next, filter))) return FALSE;
  *event = ids.event;
  return ids.event ? FixRecord(MPLEVEL_EVENT, rec) : TRUE;
}

BOOL CPlugSysDoc::GetEventEx(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec, DWORD filter) {
  return GetEvent(track, block, event, rec, filter);
}

// ---------------------------------------------------------------- brackets

BOOL CPlugSysDoc::BeginEdit(const WCHAR* name) {
  // Refused while a read bracket is open. An edit that is already open is not tested for here;
  // CDocEdit checks that before it calls.
  if (!m_pEventList || m_bReadOpen) return FALSE;
  if (FAILED(m_pEventList->BeginEdit(1, name))) return FALSE;
  m_bEditOpen = TRUE;
  return TRUE;
}

BOOL CPlugSysDoc::EndEdit(BOOL commit) {
  if (!m_pEventList || !m_bEditOpen) return FALSE;
  // A zero commit flag is answered with a success code other than S_OK; only failures count.
  if (FAILED(m_pEventList->EndEdit(commit))) return FALSE;
  m_bEditOpen = FALSE;
  return TRUE;
}

BOOL CPlugSysDoc::BeginAccess() {
  // A read bracket uses the same host call as an edit, with 0 and no name, and is refused during
  // an edit. It is closed with a zero commit flag because there is nothing to commit.
  if (!m_pEventList || m_bEditOpen) return FALSE;
  if (FAILED(m_pEventList->BeginEdit(0, nullptr))) return FALSE;
  m_bReadOpen = TRUE;
  return TRUE;
}

BOOL CPlugSysDoc::EndAccess() {
  if (!m_pEventList || !m_bReadOpen) return FALSE;
  if (FAILED(m_pEventList->EndEdit(0))) return FALSE;
  m_bReadOpen = FALSE;
  return TRUE;
}

BOOL CPlugSysDoc::GetUndoName(WCHAR** name, BOOL redo) {
  return m_pEventList && SUCCEEDED(m_pEventList->GetUndoName(name, redo));
}

BOOL CPlugSysDoc::Undo(BOOL redo) {
  if (!m_pEventList) return FALSE;
  // Fetched once, so the wait cursor is begun and ended on the same object or left alone
  // altogether. The result is held back until the cursor is restored, on failure too.
  CWinApp* app = AfxGetApp();
  if (app) app->BeginWaitCursor();
  HRESULT hr = m_pEventList->Undo(redo);
  if (app) app->EndWaitCursor();
  return SUCCEEDED(hr);
}

// ---------------------------------------------------------------- time and song values

BOOL CPlugSysDoc::ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                              DWORD toExt) {
  // Without a time interface this is FALSE, which makes FixRecord reject every block or event
  // record not already in ticks.
  return m_pTimeInfo && SUCCEEDED(m_pTimeInfo->ConvertTime(time, from, fromExt, out, to, toExt));
}

BOOL CPlugSysDoc::TicksToPosition(int64_t time, int* measure, int* beat, UINT* tick, _MPTIME_FORMAT format,
                                  DWORD ext) {
  return m_pTimeInfo && SUCCEEDED(m_pTimeInfo->TimeToPosition(time, format, ext, measure, beat, tick));
}

BOOL CPlugSysDoc::PositionToTicks(int measure, int beat, UINT tick, int64_t* time, _MPTIME_FORMAT format,
                                  DWORD ext) {
  return m_pTimeInfo && SUCCEEDED(m_pTimeInfo->PositionToTime(measure, beat, tick, time, format, ext));
}

BOOL CPlugSysDoc::GetTimeValue(int kind, int* out) {
  return m_pTimeInfo && SUCCEEDED(m_pTimeInfo->GetTimeBase(kind, out));
}

BOOL CPlugSysDoc::SetSongData(REFGUID key, int64_t time, DWORD size, const void* data) {
  return m_pClientInfo && SUCCEEDED(m_pClientInfo->SetData(key, time, size, data));
}

BOOL CPlugSysDoc::GetSongData2(WCHAR** title, WCHAR** path) {
  return m_pClientInfo && SUCCEEDED(m_pClientInfo->GetSongNames(title, path));
}

BOOL CPlugSysDoc::GetSongValueDD7(DWORD* flags) {
  return m_pClientInfo && SUCCEEDED(m_pClientInfo->GetData(MPDATA_TRANSPORT, 0, nullptr, 4, flags));
}

BOOL CPlugSysDoc::SetSongValueDD7(DWORD flags) { return SetSongData(MPDATA_TRANSPORT, 0, 4, &flags); }

BOOL CPlugSysDoc::GetSongPositionDD6(MPSONGPOSITION* position) {
  // The size is a literal here and in SetCurrentTime, so a change to MPSONGPOSITION has to be
  // carried over to both.
  return m_pClientInfo && SUCCEEDED(m_pClientInfo->GetData(MPDATA_POSITION, 0, nullptr, 16, position));
}

BOOL CPlugSysDoc::GetCurrentTime(int* ticks) {
  // The format goes in preset to ticks, and the time that comes back is taken as ticks without
  // looking at the format again.
  MPSONGPOSITION p{0, MPTIME_TICKS, 0};
  if (!GetSongPositionDD6(&p)) return FALSE;
  *ticks = static_cast<int>(static_cast<uint32_t>(p.time & 0xFFFFFFFF));
  return TRUE;
}

BOOL CPlugSysDoc::SetCurrentTime(int ticks) {
  MPSONGPOSITION p{static_cast<int64_t>(ticks), MPTIME_TICKS, 0};
  return SetSongData(MPDATA_POSITION, 0, 16, &p);
}

BOOL CPlugSysDoc::GetLoop(MPLOOP* loop) {
  return loop && m_pClientInfo &&
         SUCCEEDED(m_pClientInfo->GetData(MPDATA_LOOP, 0, nullptr, MPDATA_LOOP_SIZE, loop));
}

BOOL CPlugSysDoc::SetLoop(const MPLOOP* loop) { return loop && SetSongData(MPDATA_LOOP, 0, MPDATA_LOOP_SIZE, loop); }

BOOL CPlugSysDoc::GetMeter(int tick, MPMETER* meter, int64_t* nextTick) {
  return m_pClientInfo && SUCCEEDED(m_pClientInfo->GetData(MPDATA_METER, tick, nextTick, 12, meter));
}

BOOL CPlugSysDoc::GetMeterEx(int tick, MPMETER* meter, int64_t* nextTick) {
  if (!GetMeter(tick, meter, nextTick)) return FALSE;
  int resolution = 0;
  // A host that does not tell its resolution is taken to use 480 ticks.
  if (!GetTimeValue(2, &resolution)) resolution = 480;
  const DWORD e = meter->exponent;
  const auto res = static_cast<DWORD>(resolution);
  // Each step of the exponent halves the beat. At a resolution of 480 the exponents 0, 1, 2 and 3
  // give 1920, 960, 480 and 240. From 34 on the shift would reach the width of the type, which C++
  // leaves undefined, so the result is set to 0.
  meter->ticksPerBeat = e >= 2 ? (e - 2 >= 32 ? 0 : res / (1u << (e - 2))) : (2 - e) * res * 2;
  return TRUE;
}

HRESULT CPlugSysDoc::CallHostObject(const tagMPEVENT* record, DWORD flags) {
  // Without a site the answer is 0, which is S_OK, so callers cannot tell it from a request the
  // site accepted.
  return m_pSite ? m_pSite->Request(record, flags) : 0;
}

// ---------------------------------------------------------------- selection

POSITION CPlugSysDoc::RebuildBlockSelection() {
  // Replaces the list with the blocks selected now and returns its head, or null when none is
  // selected. Keys and positions from an earlier rebuild are invalid from here on.
  for (POSITION p = m_selBlocks.GetHeadPosition(); p;) delete m_selBlocks.GetNext(p);
  m_selBlocks.RemoveAll();
  POSITION track = nullptr, trackNext = nullptr;
  _MPTRACKINFO t{};
  for (BOOL ok = GetFirstTrack(&track, &t, &trackNext, kAllTracks); ok && track;
       ok = trackNext ? GetNextTrack(&track, &t, &trackNext, kAllTracks) : FALSE) {
    // Freed in each pass, because GetNextTrack zeroes the record and would lose the pointer.
    CoTaskMemFree(t.name);
    t.name = nullptr;
    POSITION block = nullptr, blockNext = nullptr;
    _MPBLOCKINFO b{};
    for (BOOL okb = GetFirstBlock(track, &block, &b, &blockNext, kSelectedBlocks); okb && block;
         okb = blockNext ? GetNextBlock(track, &block, &b, &blockNext, kSelectedBlocks) : FALSE) {
      FreeBlockName(&b);
      // BlockKey takes the block before the track, the reverse of the parameter order used in this
      // file. The list owns the key.
      m_selBlocks.AddTail(new BlockKey{block, track});
    }
    if (!trackNext) break;
  }
  return m_selBlocks.GetHeadPosition();
}

void CPlugSysDoc::GetNextSelBlock(POSITION& pos, POSITION* track, POSITION* block) const {
  // pos must not be null: it comes from RebuildBlockSelection or the previous call, and becomes
  // null after the last key.
  BlockKey* k = m_selBlocks.GetNext(pos);
  *track = k->track;
  *block = k->block;
}

BOOL CPlugSysDoc::MarkBlock(POSITION track, POSITION* block) {
  _MPBLOCKINFO b{};
  b.flags = kSelectedFlag;
  return SetBlock(track, block, &b, kSelectionMask);
}

BOOL CPlugSysDoc::UnmarkBlock(POSITION track, POSITION* block) {
  _MPBLOCKINFO b{};
  // Zero flags under the selection mask take the mark away; MarkBlock writes kSelectedFlag under
  // the same mask.
  return SetBlock(track, block, &b, kSelectionMask);
}

BOOL CPlugSysDoc::InsertBlock(POSITION track, POSITION* block, const _MPBLOCKINFO* rec) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, nullptr, nullptr};
  if (FAILED(m_pEventList->Insert(&ids, MPLEVEL_BLOCK, rec))) return FALSE;
  if (block) *block = ids.block;
  return TRUE;
}

BOOL CPlugSysDoc::InsertTrack(POSITION* track, const _MPTRACKINFO* rec) {
  if (!m_pEventList || !track) return FALSE;
  // The incoming *track is handed to the host, so the caller has to set it before the call, even
  // if only to null.
  MPOBJECTID ids{*track, nullptr, nullptr};
  _MPTRACKINFO copy = *rec;
  if (FAILED(m_pEventList->Insert(&ids, MPLEVEL_TRACK, &copy))) return FALSE;
  *track = ids.track;
  return TRUE;
}

BOOL CPlugSysDoc::SetTrack(POSITION* track, const _MPTRACKINFO* rec, DWORD mask) {
  if (!m_pEventList || !track || !rec) return FALSE;
  MPOBJECTID ids{*track, nullptr, nullptr};
  _MPTRACKINFO copy = *rec;
  if (FAILED(m_pEventList->Set(&ids, MPLEVEL_TRACK, &copy, mask))) return FALSE;
  *track = ids.track;
  return TRUE;
}

BOOL CPlugSysDoc::DeleteTrack(POSITION track) {
  if (!m_pEventList) return FALSE;
  MPOBJECTID ids{track, nullptr, nullptr};
  return SUCCEEDED(m_pEventList->Delete(MPLEVEL_TRACK, &ids));
}

BOOL CPlugSysDoc::GetSongData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) {
  return m_pClientInfo && SUCCEEDED(m_pClientInfo->GetData(key, time, nextTime, size, data));
}

// This and the other Select calls change the selection in the host alone. m_selBlocks and
// m_selEvents keep their old contents until they are rebuilt.
BOOL CPlugSysDoc::ClearSelection() {
  return m_pEventList && SUCCEEDED(m_pEventList->Select(2, 0, kAllBlocks, nullptr, 0, 0, 0, 0, 2));
}

BOOL CPlugSysDoc::SelectAllBlocks() {
  return m_pEventList && SUCCEEDED(m_pEventList->Select(2, 0, kSelectedBlocks, nullptr, 0, 0, 0, 0, 2));
}

BOOL CPlugSysDoc::SelectBlockEvents(POSITION track, POSITION block, DWORD kinds) {
  if (!m_pEventList) return FALSE;
  // The ids confine the call to one block, and the top bit is added here, so callers pass the
  // kinds without it.
  MPOBJECTID ids{track, block, nullptr};
  return SUCCEEDED(m_pEventList->Select(2, 1, kinds | 0x80000000u, &ids, 0, 0, 0, 0, 2));
}

// Each entry owns its map, so the map is deleted before the entry. Map pointers handed out by
// GetNextSelBlockMap are dead after this.
void CPlugSysDoc::EmptyEventSelection() {
  for (POSITION p = m_selEvents.GetHeadPosition(); p;) {
    SelBlockMaps* s = m_selEvents.GetNext(p);
    delete s->events;
    delete s;
  }
  m_selEvents.RemoveAll();
}

POSITION CPlugSysDoc::RebuildEventSelection() {
  EmptyEventSelection();
  POSITION track = nullptr, trackNext = nullptr;
  _MPTRACKINFO t{};
  for (BOOL ok = GetFirstTrack(&track, &t, &trackNext, kAllTracks); ok && track;
       ok = trackNext ? GetNextTrack(&track, &t, &trackNext, kAllTracks) : FALSE) {
    CoTaskMemFree(t.name);
    t.name = nullptr;
    POSITION block = nullptr, blockNext = nullptr;
    _MPBLOCKINFO b{};
    // Every block is visited, not just the selected ones, because an event can be selected in a
    // block that is not. kAllTracks serves as the filter here; it has the same value as
    // kAllBlocks, 31.
    for (BOOL okb = GetFirstBlock(track, &block, &b, &blockNext, kAllTracks); okb && block;
         okb = blockNext ? GetNextBlock(track, &block, &b, &blockNext, kAllTracks) : FALSE) {
      FreeBlockName(&b);
      POSITION event = nullptr, eventNext = nullptr;
      tagMPEVENT e{};
      if (GetFirstEventEx(track, block, &event, &e, &eventNext, kSelectedEvents) && event) {
        // The entry is made only once a selected event has turned up, so blocks without one are
        // missing from the list and no map starts out empty.
        auto* entry = new SelBlockMaps{{block, track}, new CSelEventMap(10)};
        m_selEvents.AddTail(entry);
        // The map is used as a set: the event position is the key and the value is always null.
        entry->events->SetAt(event, nullptr);
        while (eventNext && GetNextEventEx(track, block, &event, &e, &eventNext, kSelectedEvents) && event)
          entry->events->SetAt(event, nullptr);
      }
      // The record still holds the payload of the last event read, or is still zeroed if there was
      // none.
      DropEventPayload(&e);
      if (!blockNext) break;
    }
    if (!trackNext) break;
  }
  return m_selEvents.GetHeadPosition();
}

void CPlugSysDoc::GetNextSelBlockMap(POSITION& pos, POSITION* track, POSITION* block, CSelEventMap** map) const {
  // The map stays the document's property; the caller must not delete it.
  SelBlockMaps* s = m_selEvents.GetNext(pos);
  *track = s->key.track;
  *block = s->key.block;
  *map = s->events;
}

BOOL CPlugSysDoc::CollectSelEvents(POSITION track, POSITION block, CPtrList* list) {
  // The list receives event positions only, no records, so there is nothing in it to free. Its old
  // entries are dropped first, and FALSE means that no selected event was found.
  list->RemoveAll();
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  if (GetFirstEventEx(track, block, &event, &e, &next, kSelectedEvents) && event) {
    list->AddTail(event);
    while (next && GetNextEventEx(track, block, &event, &e, &next, kSelectedEvents) && event) list->AddTail(event);
  }
  DropEventPayload(&e);
  return !list->IsEmpty();
}

BOOL CPlugSysDoc::MarkEventFlags(POSITION track, POSITION block, POSITION* event, DWORD flags) {
  tagMPEVENT e{};
  e.flags = flags;
  // The time in this record is a plain zero, so it is passed as not relative; otherwise the block
  // would be read for nothing.
  return SetEvent(track, block, event, &e, kSelectionMask, FALSE);
}

BOOL CPlugSysDoc::MarkEvent(POSITION track, POSITION block, POSITION* event) {
  return MarkEventFlags(track, block, event, kSelectedFlag);
}

BOOL CPlugSysDoc::UnmarkEvent(POSITION track, POSITION block, POSITION event) {
  // The event came in by value, so a position changed by the host does not reach the caller,
  // unlike in MarkEvent.
  return MarkEventFlags(track, block, &event, 0);
}

BOOL CPlugSysDoc::IsEventSelected(POSITION track, POSITION block, POSITION event) {
  tagMPEVENT e{};
  if (!GetEvent(track, block, event, &e, 0x80000000u)) return FALSE;
  // Taken before the record is cleared. A failed read above also answers FALSE, the same as an
  // event that is not selected.
  BOOL selected = (e.flags & kSelectedFlag) != 0;
  DropEventPayload(&e);
  return selected;
}

BOOL CPlugSysDoc::ClearEventSelection() {
  return m_pEventList && SUCCEEDED(m_pEventList->Select(3, 0, MPFILTER_ALLKINDS, nullptr, 0, 0, 0, 0, 2));
}

BOOL CPlugSysDoc::FindSelEvent(POSITION track, POSITION block, POSITION* out) {
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  BOOL found = GetFirstEventEx(track, block, &event, &e, &next, kSelectedEvents) && event;
  // Only the position is wanted, so the payload is freed whether or not an event was found. *out
  // is written only on success.
  DropEventPayload(&e);
  if (found && out) *out = event;
  return found;
}

// ---------------------------------------------------------------- guards

CDocEdit::CDocEdit(CPlugSysDoc* doc, LPCSTR name) : m_doc(doc) { Open(name); }

CDocEdit::CDocEdit(CPlugSysDoc* doc, UINT nID) : m_doc(doc) {
  CCmdNameString name;
  name.LoadString(nID);
  Open(name);
}

void CDocEdit::Open(LPCSTR name) {
  // Inside an edit that is already open the guard stays passive: m_opened remains unset, and the
  // outer guard alone ends the edit.
  if (!m_doc || m_doc->IsEditOpen()) return;
  // BeginEdit refuses while a read bracket is open, so that is closed first. It is not opened
  // again after the edit.
  if (m_doc->IsAccessOpen() && !m_doc->EndAccess()) return;
  std::u16string wide = zep::ToUtf16(name ? name : "");
  m_opened = m_doc->BeginEdit(wide.c_str());
}

CDocEdit::~CDocEdit() {
  // Always commits, also when the scope is left early; the guard has no way to discard the edit.
  if (m_opened) m_doc->EndEdit(TRUE);
}

CDocAccess::CDocAccess(CPlugSysDoc* doc) : m_doc(doc) {
  // A bracket of either kind already allows reading, so a new one is opened only when there is
  // none. IsOpen reports any bracket, while m_opened stands for the guard's own.
  if (doc && !doc->IsEditOpen() && !doc->IsAccessOpen()) m_opened = doc->BeginAccess() ? 1 : 0;
}

BOOL CDocAccess::IsOpen() const { return m_doc && (m_doc->IsEditOpen() || m_doc->IsAccessOpen()); }

BOOL CDocAccess::End() {
  if (!m_opened) return 0;
  // Cleared before the call, so a second End does nothing. If a CDocEdit has closed the read
  // bracket in the meantime, EndAccess answers FALSE.
  m_opened = 0;
  return m_doc->EndAccess();
}
