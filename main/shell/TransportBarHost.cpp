/*
 * Hosts a transport component and its property page inside a docking tool bar. The constructor
 * creates the component, OnCreate connects it to the embedded host object and activates the first
 * page it names, and OnDestroy takes both connections down again. In between, calls run two ways:
 * NotifyBar pushes song changes to the component, and the component's side calls back into
 * HostObject, which reads or changes the bar's song. The layout methods take their size from the
 * page, so without one they have nothing of their own to show.
 */
#include "main/shell/TransportBarHost.h"

#include <cstring>
#include <vector>

#include "interfaces/MPTypes.h"
#include "main/shell/BrevanoApp.h"
#include "main/appstate/SongEdit.h"
#include "main/song/Block.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/ConductorMaps.h"
#include "main/song/Track.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
// A component may live in a DLL or in another process on this machine, but not on a remote one.
constexpr DWORD kIntoProcess = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
constexpr UINT kInsertEventName = 1300;
constexpr UINT kStyleChanged = 0x007D;

HRESULT CreateWithCom(const CLSID& clsid, REFIID iid, void** out) {
  return CoCreateInstance(clsid, nullptr, kIntoProcess, iid, out);
}
// One factory for all bars. The constructor uses it for the component and OnCreate for the page,
// so a replacement has to be set before a bar is constructed to serve both.
CTPToolBar::Factory g_factory = &CreateWithCom;

// Without an application the answer is 960, the song's own time base, which makes the tick
// conversions below one to one.
int DisplayResolution() {
  CBrevanoApp* app = GetBrevanoApp();
  return app ? app->GetDisplayResolution() : 960;
}

// TRUE asks EnumWindows for the next window; FALSE ends the walk at the first visible window of
// this process. The flag is only ever set here, so the caller must clear it first.
BOOL CALLBACK FindOwnVisible(HWND window, LPARAM found) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// Whether this thread has an active window while a window of the program shows.
bool ProgramInFront() {
  if (!::GetActiveWindow()) return false;
  bool found = false;
  ::EnumWindows(&FindOwnVisible, reinterpret_cast<LPARAM>(&found));
  return found;
}
}  // namespace

// Null puts CoCreateInstance back.
void CTPToolBar::SetFactory(Factory factory) { g_factory = factory ? factory : &CreateWithCom; }

BEGIN_MESSAGE_MAP(CTPToolBar, CTbToolBar)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_TRANSPORT_ENABLE_MAIN, &CTPToolBar::OnEnableMain)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(kStyleChanged, &CTPToolBar::OnStyleChanged)
END_MESSAGE_MAP()

CTPToolBar::CTPToolBar(CBrevanoDoc* song, const std::string& clsid) : CTbToolBar(0), m_song(song) {
  CLSID id{};
  // OLE text is UTF-16, so the id is converted before it is parsed. If parsing or creation fails,
  // m_bar stays null and OnCreate later refuses the window.
  const std::u16string wide = zep::ToUtf16(clsid);
  if (SUCCEEDED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), &id)))
    g_factory(id, IID_ITransportBar, reinterpret_cast<void**>(&m_bar));
}

CTPToolBar::~CTPToolBar() {
  // The window goes first: OnDestroy still needs m_bar to disconnect it, and releases the page.
  // Only then is the component's own reference given up.
  if (m_hWnd) DestroyWindow();
  if (m_bar) m_bar->Release();
  m_bar = nullptr;
}

BOOL CTPToolBar::CreateBar(CFrameWnd* frame, UINT id) {
  // The rectangle is empty because the size comes from the page through the layout calls.
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  return CreateEx(frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id);
}

// Returning -1 makes the window creation fail. The steps build on one another: the component is
// connected to its host before its page is looked up, so the page finds a component that can
// already reach the song.
int CTPToolBar::OnCreate(LPCREATESTRUCT cs) {
  if (CTbToolBar::OnCreate(cs) == -1) return -1;
  if (!m_song || !m_bar) return -1;
  // The component gets a pointer to a member of this object, so it must be disconnected before the
  // bar goes away; OnDestroy does that.
  m_bar->Connect(static_cast<ITransportHost*>(&m_host));
  ISpecifyPropertyPages* specify = nullptr;
  if (FAILED(m_bar->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)))) return -1;
  CAUUID pages{};
  const HRESULT got = specify->GetPages(&pages);
  specify->Release();
  if (FAILED(got)) return -1;
  // Only the first page is used. The count is tested before the first element is read, as a
  // component may name no pages at all.
  bool ok = pages.cElems > 0 && SUCCEEDED(g_factory(pages.pElems[0], IID_IPropertyPage, reinterpret_cast<void**>(&m_page)));
  // The array from GetPages belongs to the caller and is freed whether or not the page was
  // created.
  CoTaskMemFree(pages.pElems);
  if (ok) {
    IUnknown* object = m_bar;
    const RECT none{0, 0, 0, 0};
    // The page is given its component before it is activated, and the chain stops at the first
    // failure. It starts with an empty rectangle; OnDocked moves it to its real size.
    ok = SUCCEEDED(m_page->SetObjects(1, &object)) &&
         SUCCEEDED(m_page->QueryInterface(IID_ITransportPage, reinterpret_cast<void**>(&m_pageExt))) &&
         SUCCEEDED(m_page->Activate(m_hWnd, &none, FALSE)) && SUCCEEDED(m_page->Show(SW_SHOW));
  }
  return ok ? 0 : -1;
}

void CTPToolBar::OnDestroy() {
  CTbToolBar::OnDestroy();
  // The page lets go of the component before the component lets go of the host. Clearing the
  // pointers turns later layout, focus and style calls into no-ops. m_bar itself is kept for the
  // destructor to release.
  if (m_page) {
    m_page->Deactivate();
    m_page->SetObjects(0, nullptr);
    m_page->Release();
    m_page = nullptr;
  }
  if (m_pageExt) m_pageExt->Release();
  m_pageExt = nullptr;
  if (m_bar) m_bar->Disconnect();
}

// Reached from a click on the bar itself and from the page through BeginBarDrag. Both give client
// coordinates, while the dock context works in screen coordinates. A bar without a dock context
// cannot be dragged.
void CTPToolBar::StartDragAt(CPoint point) {
  if (IsFloating() || !m_pDockContext) return;
  ClientToScreen(&point);
  m_pDockContext->StartDrag(point);
}

void CTPToolBar::OnLButtonDown(UINT flags, CPoint point) {
  if (IsFloating())
    Default();
  else
    StartDragAt(point);
}

int CTPToolBar::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  // While the program is in front a click on a bar, docked or floating, leaves the activation
  // with the window that has it.
  if (ProgramInFront()) return MA_NOACTIVATE;
  if (!IsFloating()) return CTbToolBar::OnMouseActivate(desktop, hitTest, message);
  // A click on a floating bar leaves the activation where it is: the main window, which would
  // take it from the bar's frame, stays disabled until the click has been handled.
  CWnd* main = AfxGetMainWnd();
  if (main && main->m_hWnd && ::GetForegroundWindow() != main->m_hWnd) {
    main->EnableWindow(FALSE);
    // Posted, not sent: a sent message would enable the main window again before this handler
    // returns, and disabling it would have had no effect.
    PostMessage(WM_TRANSPORT_ENABLE_MAIN);
  }
  return MA_NOACTIVATE;
}

LRESULT CTPToolBar::OnStyleChanged(WPARAM wParam, LPARAM lParam) {
  // The default handling comes first and its result is what the sender gets. The page is null
  // until OnCreate has made it and again after OnDestroy.
  const LRESULT result = DefWindowProc(kStyleChanged, wParam, lParam);
  if (m_page) {
    m_page->Show(SW_HIDE);
    m_page->Show(SW_SHOW);
  }
  return result;
}

LRESULT CTPToolBar::OnEnableMain(WPARAM, LPARAM) {
  if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(TRUE);
  return 0;
}

BOOL CTPToolBar::MapNotify(CBrevanoDoc* song, UINT code, LPARAM value, TransportBarNotify* out) {
  // Indexed by code, with 0 for a code that is not passed on: code 0 becomes kind 3, code 4
  // becomes 12, code 6 is refused, and so is 10, which lies past the end. On FALSE, out is left
  // untouched.
  static const int kKinds[] = {3, 5, 6, 4, 12, 11, 0, 1, 10, 13};
  if (code >= std::size(kKinds) || kKinds[code] == 0) return FALSE;
  out->kind = kKinds[code];
  out->value = 0;
  // Codes 0, 1 and 5 read their value from the song, with 0 when there is none; 7 and 9 pass the
  // caller's value through. The others carry 0.
  switch (code) {
    // The mode the song and its engine run in, which the profile may not hold.
    case 0: out->value = song ? static_cast<INT>(song->Settings().sync.words[0]) : 0; break;
    case 1: out->value = song && song->IsClickActive() ? 1 : 0; break;
    case 5: out->value = song ? song->GetSongTranspose() : 0; break;
    case 7:
    case 9: out->value = static_cast<INT>(value); break;
    default: break;
  }
  return TRUE;
}

void CTPToolBar::NotifyBar(UINT code, LPARAM value) {
  TransportBarNotify n{};
  if (m_bar && MapNotify(m_song, code, value, &n)) m_bar->Notify(&n);
}

void CTPToolBar::ShowPageField(int field) {
  if (!m_pageExt) return;
  m_pageExt->EditField(field);
  // Docked, the bar and its children are painted before the call returns instead of waiting for
  // the next paint message.
  if (!IsFloating()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CTPToolBar::SetActiveFrame(CWnd* window) {
  if (m_pageExt) m_pageExt->SetActiveFrame(window ? window->m_hWnd : nullptr);
}

// The length is ignored: the mode alone decides, and the page turns it into a size. Without a page
// the size is 0 by 0.
CSize CTPToolBar::CalcDynamicLayout(int, DWORD mode) {
  SIZE size{0, 0};
  if (m_pageExt) m_pageExt->CalcSize(mode, &size);
  return CSize(size.cx, size.cy);
}

CSize CTPToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  if (!m_pageExt) return CTbToolBar::CalcFixedLayout(stretch, horizontal);
  // Floating, the page's large layout.
  if (IsFloating()) return CalcDynamicLayout(0, 0);
  return CalcDynamicLayout(0, horizontal ? LM_HORZDOCK : LM_VERTDOCK);
}

void CTPToolBar::OnDocked() {
  const DWORD style = GetBarStyle();
  // A bar docked left or right takes the vertical layout, at the top or bottom the horizontal one.
  // The page is moved to that size before it is told of the docking.
  const CSize size = CalcDynamicLayout(0, (style & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? LM_VERTDOCK : LM_HORZDOCK);
  if (m_page) {
    const RECT r{0, 0, size.cx, size.cy};
    m_page->Move(&r);
  }
  if (m_pageExt) m_pageExt->OnDocked(style);
}

void CTPToolBar::OnFloated() {
  if (m_pageExt) m_pageExt->OnFloated();
  // A floating bar stays over the frames and leaves the keyboard to the main window.
  if (CWnd* frame = GetParentFrame(); frame && frame->m_hWnd)
    frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->SetFocus();
}

// ---------------------------------------------------------------- ITransportHost
// The bars call from inside their module's state: each method runs in the program's, where the
// application, its profile and its song are.

STDMETHODIMP CTPToolBar::HostObject::QueryInterface(REFIID iid, void** out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  // The object has two interface bases and so two IUnknown parts. IUnknown is always answered
  // through ITransportHost, because COM compares objects by that pointer. No AddRef is needed, as
  // the counts are constants and the object lives as long as its bar.
  if (iid == IID_IUnknown || iid == IID_ITransportHost) *out = static_cast<ITransportHost*>(this);
  else if (iid == IID_ITransportHost2) *out = static_cast<ITransportHost2*>(this);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetSyncMode(INT mode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The mode changes only while nothing runs: the active song is stopped first. The profile
  // keeps the user's choice even when the song refuses it (no engine, say).
  CBrevanoApp* app = GetBrevanoApp();
  // The song stopped is the application's active one, which need not be the bar's own song that
  // takes the mode.
  if (CBrevanoDoc* active = app ? app->GetActiveSong() : nullptr) active->StopAndWait();
  Song()->SetSyncMode(mode);
  if (app) app->Profile().syncMode = mode;
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::Play() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The other flags are kept, so a record flag set beforehand stays set when playback starts.
  Song()->SetTransportMode(Song()->GetTransportFlags() | MPTRANSPORT_PLAY);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::Stop() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Stopping also drops the record flag, so the next Play does not record unless SetRecord is
  // called again.
  Song()->SetTransportMode(Song()->GetTransportFlags() & ~DWORD(MPTRANSPORT_PLAY | MPTRANSPORT_RECORD));
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetRecord(INT on) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const DWORD flags = Song()->GetTransportFlags();
  // Only the low byte of on counts: 1 sets the flag, 0 and 0x100 clear it.
  Song()->SetTransportMode((on & 0xFF) ? flags | MPTRANSPORT_RECORD : flags & ~DWORD(MPTRANSPORT_RECORD));
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::Locate(UINT tick) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Song()->Locate(static_cast<int>(tick));
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetLoop(const TransportLoop* loop) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!loop) return E_POINTER;
  CBrevanoDoc::LocatorRange r;
  r.on = loop->on;
  r.start = loop->start;
  r.end = loop->end;
  Song()->SetLocatorRange(r);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetClick(INT on) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Song()->SetClickEnabled(on != 0);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetRecordSettings(const TransportRecordSettings* s) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!s) return E_POINTER;
  // As for the sync mode, the settings change only while nothing runs: the active song stops.
  CBrevanoApp* app = GetBrevanoApp();
  if (CBrevanoDoc* active = app ? app->GetActiveSong() : nullptr) active->StopAndWait();
  // Starts from a copy of the current settings, so fields the bar does not send keep their values.
  // The profile below takes only mode and type; the punch points stay with the song.
  CBrevanoDoc::RecordSettings rs = Song()->GetRecordSettings();
  rs.mode = s->mode;
  rs.type = s->type;
  rs.punchIn = s->punchIn;
  rs.punchOut = s->punchOut;
  Song()->SetRecordSettings(rs);
  if (app) {
    app->Profile().recMode = s->mode;
    app->Profile().recType = s->type;
  }
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetTranspose(INT semitones) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Song()->SetTranspose(semitones);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::UseTempoTrack() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Mode 0 follows the tempo track. ApplyTempoToTrack treats mode 1 as a factor on it and mode 2
  // as a fixed tempo.
  Song()->SetTempoMode(0);
  return S_OK;
}

// Writes the tempo setting into the tempo events of the first block of the first track. Mode 1
// scales each event; mode 2 leaves a single event at tick 0; any other mode changes nothing. The
// tempo mode itself is not touched here.
STDMETHODIMP CTPToolBar::HostObject::ApplyTempoToTrack() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CBrevanoDoc* song = Song();
  CSongEdit edit(song, 1, MakeUndoNameId(kInsertEventName));
  // An edit that does not open, or a song with no track or block, still returns S_OK with nothing
  // changed.
  if (!edit.IsOpen()) return S_OK;
  POSITION tp = song->Tracks().GetHeadPosition();
  if (!tp) return S_OK;
  // GetNext moves its argument on, so the position is saved first; the song's edit calls address
  // track, block and event by position.
  const POSITION trackPos = tp;
  CTrack* conductor = SongList<CTrack>::GetNext(tp);
  POSITION bp = conductor->Blocks().GetHeadPosition();
  if (!bp) return S_OK;
  const POSITION blockPos = bp;
  CBlock* block = SongList<CBlock>::GetNext(bp);
  // The positions are collected before anything is edited, since the loops below change and delete
  // events of the very list walked here.
  std::vector<POSITION> tempos;
  for (POSITION ep = block->Events().GetHeadPosition(); ep;) {
    const POSITION at = ep;
    if (IsTempoEvent(&SongList<CSongEvent>::GetNext(ep)->m_data)) tempos.push_back(at);
  }
  // The returned record points into buf, so buf must outlive it and each record must be used
  // before the next one is built.
  auto withTempo = [](SongEventData d, DWORD tempo, BYTE* buf) {
    SetTempoInEventData(tempo, buf);
    d.size = 4;
    d.data = buf;
    return d;
  };
  BYTE buf[4];
  // A tempo the setting leaves as it is is not written: an edit that changes no event records
  // no undo step.
  auto setTempo = [&](POSITION at, DWORD tempo) {
    const SongEventData d = block->Events().GetAt(at)->Record();
    if (GetTempoFromEvent(&d) == tempo) return;
    const SongEventData next = withTempo(d, tempo, buf);
    song->ModifyEvent(trackPos, blockPos, at, &next, FALSE);
  };
  switch (song->GetTempoMode()) {
    case 1:
      for (POSITION at : tempos) {
        const DWORD tempo = GetTempoFromEvent(&block->Events().GetAt(at)->m_data);
        // The fraction is cut off: a tempo of 500001 at a factor of 0.5 becomes 250000. A factor
        // of 1 writes nothing.
        setTempo(at, static_cast<DWORD>(static_cast<float>(tempo) * song->GetTempoFactor()));
      }
      break;
    case 2: {
      POSITION kept = nullptr;
      for (POSITION at : tempos) {
        // The first tempo event at tick 0 is kept and all others go, further ones at tick 0
        // included. With events at 0, 0 and 1920, the last two are deleted.
        if (!kept && block->Events().GetAt(at)->m_data.time == 0) kept = at;
        else song->DeleteEvent(trackPos, blockPos, at, TRUE);
      }
      if (kept) {
        setTempo(kept, song->GetFixedTempo());
      } else {
        // No tempo event stood at tick 0, so one is inserted there; otherwise the song would be
        // left without the fixed tempo at its start.
        SongEventData d;
        InitSongEventData(&d);
        d.kind = EVK_META;
        d.time = 0;
        const SongEventData next = withTempo(d, song->GetFixedTempo(), buf);
        song->InsertEvent(trackPos, blockPos, &next, FALSE, 0);
      }
      break;
    }
    default:
      break;
  }
  return S_OK;
}

// Through the song's transport, which refuses while recording audio, switches the tempo-track
// mode to a fixed tempo, re-times playback and tells the bars (code 4).
STDMETHODIMP CTPToolBar::HostObject::SetTempo(INT tempo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Song()->SetTempo(tempo);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::SetTempoMode(INT mode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Song()->SetTempoMode(mode);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::TickToMeasure(UINT tick, MeasurePosition* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(*Song()->GetMeterMap(), static_cast<int>(tick), &pos, &entry);
  out->measure = pos.measure;
  out->beat = pos.beat;
  // From 960 to the display resolution, multiplying before dividing to keep precision: at 480,
  // tick 240 shows as 240 * 480 / 960 = 120. Measure and beat pass unchanged.
  out->tick = static_cast<INT>(static_cast<UINT>(pos.tick) * static_cast<UINT>(DisplayResolution()) / 960u);
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::MeasureToTick(const MeasurePosition* in, UINT* tick) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!in || !tick) return E_POINTER;
  MusicalPosition pos{in->measure, in->beat, in->tick};
  const int resolution = DisplayResolution();
  // The reverse of TickToMeasure: at 480, 120 becomes 240 again. Remainders are lost on the way
  // out, so 241 also comes back as 240. A resolution of 0 leaves the tick unscaled instead of
  // dividing by zero.
  if (resolution) pos.tick = static_cast<int>(static_cast<UINT>(pos.tick) * 960u / static_cast<UINT>(resolution));
  *tick = static_cast<UINT>(MeterMapMeasureToTick(*Song()->GetMeterMap(), pos));
  return S_OK;
}

// Song times count 10000 units to the millisecond; the division drops the rest, so 25000 gives 2.
STDMETHODIMP CTPToolBar::HostObject::TickToMilliseconds(UINT tick, LONGLONG* ms) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!ms) return E_POINTER;
  *ms = Song()->TickToTime(static_cast<int>(tick)) / 10000;
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::MillisecondsToTick(LONGLONG ms, UINT* tick) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!tick) return E_POINTER;
  *tick = static_cast<UINT>(Song()->TimeToTick(ms * 10000));
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetMeasureBeats(INT measure, INT* beats) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The beats of that measure from the meter map (the caller steps back across bar lines).
  if (!beats) return E_POINTER;
  // Measures and beats count from 1, ticks from 0, so a measure below 1 is read as the first. The
  // measure's first tick is then looked up again to find the meter in force there.
  MusicalPosition pos{measure < 1 ? 1 : measure, 1, 0};
  const int tick = MeterMapMeasureToTick(*Song()->GetMeterMap(), pos);
  MusicalPosition at;
  MeterEntry entry;
  MeterMapTickToMeasure(*Song()->GetMeterMap(), tick, &at, &entry);
  *beats = entry.numerator;
  return S_OK;
}

// The unit of the ticks this interface exchanges, not the display resolution that MeasurePosition
// ticks use.
STDMETHODIMP CTPToolBar::HostObject::GetTimeBase(INT* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  *out = 960;
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetTransportOptions(TransportOptions* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  // The same sources MapNotify uses for codes 0, 1 and 5, so a bar that asks and a bar that is
  // notified see the same values.
  out->syncMode = static_cast<INT>(Song()->Settings().sync.words[0]);
  out->clickOn = Song()->IsClickActive() ? 1 : 0;
  out->transpose = Song()->GetSongTranspose();
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetSongEnd(UINT* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  *out = 0;
  // The end is read only while this scope is open. If it does not open, the caller gets E_FAIL and
  // an end of 0.
  CSongEdit read(Song(), 0);
  if (!read.IsOpen()) return E_FAIL;
  *out = static_cast<UINT>(Song()->GetSongEndTick());
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetTempo(UINT* tempo, INT* mode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!tempo || !mode) return E_POINTER;
  // The tempo in force at the song position, or kDefaultTempo when no entry is found for it.
  TempoEntry e;
  *tempo = Song()->GetTempoEntry(Song()->GetTempoIndexAtTick(Song()->GetSongPosition()), &e) ? e.tempo : kDefaultTempo;
  *mode = Song()->GetTempoMode();
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetLoop(TransportLoop* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  const CBrevanoDoc::LocatorRange r = Song()->GetLocatorRange();
  out->on = r.on ? 1 : 0;
  out->start = r.start;
  out->end = r.end;
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetPosition(UINT* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  *out = static_cast<UINT>(Song()->GetSongPosition());
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::GetRecordSettings(TransportRecordSettings* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  const CBrevanoDoc::RecordSettings& rs = Song()->GetRecordSettings();
  *out = {rs.mode, rs.type, rs.punchIn, rs.punchOut};
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::BeginBarDrag(INT x, INT y) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The point is taken as a client point of the bar; while the bar floats, nothing happens and
  // S_OK is still returned.
  m_owner->StartDragAt(CPoint(x, y));
  return S_OK;
}

STDMETHODIMP CTPToolBar::HostObject::ReturnToLastLocation() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Tick 0 until SetBackLocation has first been called.
  Song()->Locate(m_owner->m_backLocation);
  return S_OK;
}
