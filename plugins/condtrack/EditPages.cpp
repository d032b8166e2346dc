/*
 * Implements the form views that edit conductor events: tempo, time signature, marker, repeat mark
 * and chord, plus a list of the song's markers. A view fills its controls in OnInitialUpdate,
 * which runs twice and uses m_setUp to tell the passes apart, and writes to the song in
 * ApplyToSong. The document's m_editEvent decides between changing an event and inserting one, and
 * m_insertTime gives the starting position. The single-event pages start out modified, so an Apply
 * without any typing still writes. The chord page hosts a second property page from the database,
 * and the marker list writes its edits as they are committed, leaving only unfinished text for
 * Apply.
 */
#include "plugins/condtrack/EditPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/doc/RepeatMark.h"
#include "framework/ui/RepeatMarkControls.h"
#include "plugins/condtrack/CondTrackLanes.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

using namespace condtrack;

namespace {

// Both messages are posted, not sent, so their handlers run after the call in progress has
// returned.
constexpr UINT WM_CHORD_DIRTY = WM_USER + 11, WM_MARKER_ROW_EDIT = WM_USER + 1;

// The marker name of a record: its bytes after the type, in the ANSI code page as the window
// text is.
CString MarkerName(const tagMPEVENT& r) {
  // Anything that is not a marker gives an empty name. The data has no terminator, so the length
  // bounds the string: bytes 06 41 42 with length 3 give "AB".
  if (!(r.kind & 0x100000) || !r.data || r.length < 1 || r.data[0] != 0x06) return CString();
  return CString(reinterpret_cast<const char*>(r.data + 1), static_cast<int>(r.length - 1));
}

// A marker record of a name typed in the user interface: the window text's ANSI bytes as they
// stand.
BOOL MakeMarkerRecord(tagMPEVENT* record, int time, const CString& name) {
  const int length = name.GetLength();
  // One byte more than the name, for the type in front; no terminator is stored. An empty name
  // makes a valid record of one byte.
  if (!MakeMetaRecord(record, time, static_cast<DWORD>(length + 1))) return FALSE;
  record->data[0] = 0x06;
  if (length > 0) std::memcpy(record->data + 1, static_cast<LPCSTR>(name), static_cast<size_t>(length));
  return TRUE;
}

int ItemInt(CWnd* view, UINT id) {
  CString text;
  view->GetDlgItemText(static_cast<int>(id), text);
  // An empty or non-numeric field reads as 0, which ApplyChord takes as no step.
  return std::atoi(text);
}

}  // namespace

// ---------------------------------------------------------------- the view base

IMPLEMENT_DYNAMIC(CEditPageView, CFormView)

BOOL CEditPageView::CreatePosition() {
  CCondTrackDoc* doc = Doc();
  if (!doc) return FALSE;
  // Called from the views' OnCreate, so m_position exists before OnInitialUpdate binds it to the
  // controls.
  m_position = std::make_unique<CPagePosition>(doc, doc->m_insertTime, Page());
  return TRUE;
}

BOOL CEditPageView::ReadEditedEvent(tagMPEVENT* record) {
  CCondTrackDoc* doc = Doc();
  *record = tagMPEVENT{};
  // FALSE also means that there is no event to edit and the page inserts; callers then keep their
  // defaults. After TRUE the caller owns the record and has to clear it.
  if (!doc || !doc->m_editEvent) return FALSE;
  CDocAccess access(doc);
  return access.IsOpen() && doc->GetEventEx(doc->m_posCurTrack, doc->m_posCurBlock, doc->m_editEvent, record, 0);
}

// ---------------------------------------------------------------- tempo

IMPLEMENT_DYNCREATE(CTempoView, CEditPageView)

BEGIN_MESSAGE_MAP(CTempoView, CEditPageView)
  ON_WM_CREATE()
  ON_EN_CHANGE(12010, &CTempoView::OnTempoChange)
  ON_NOTIFY(UDN_DELTAPOS, 12011, &CTempoView::OnTempoSpin)
END_MESSAGE_MAP()

int CTempoView::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 makes the window creation fail, so the view never runs without its position
  // fields.
  if (CEditPageView::OnCreate(cs) == -1 || !CreatePosition()) return -1;
  return 0;
}

void CTempoView::DoDataExchange(CDataExchange* dx) {
  // Towards the window the tempo is formatted here to show two decimals. Towards the variable the
  // range check makes UpdateData fail outside 4 to 300, and ApplyToSong relies on that.
  if (!dx->m_bSaveAndValidate) {
    CString text;
    text.Format("%.2f", m_tempo);
    SetDlgItemText(12010, text);
    return;
  }
  DDX_Text(dx, 12010, m_tempo);
  DDV_MinMaxDouble(dx, m_tempo, 4.0, 300.0);
}

void CTempoView::OnInitialUpdate() {
  // The second pass only shows m_tempo again; binding the position fields twice would subclass
  // controls that are already subclassed.
  if (m_setUp) {
    UpdateData(FALSE);
    return;
  }
  SetModified(TRUE);
  m_position->Bind(this);
  tagMPEVENT r{};
  if (ReadEditedEvent(&r)) {
    DWORD micro = 0;
    if ((r.kind & 0x100000) && r.data && r.length > 1 && r.data[0] == 0x51)
      for (DWORD i = 1; i < r.length && i < 5; ++i) micro = (micro << 8) | r.data[i];
    // The bytes are read high byte first: 07 A1 20 gives 500000 microseconds per beat, shown as
    // 120.00. Zero, which a missing or empty value yields, is replaced so that the division below
    // has a divisor.
    if (micro == 0) micro = 500000;
    char text[32];
    // Going through text rounds m_tempo to what the field shows: 495867 microseconds is about
    // 121.0002 and becomes 121.00.
    std::snprintf(text, sizeof text, "%.2f", 60000000.0 / micro);
    m_tempo = std::atof(text);
    ClearEventRecord(&r);
  }
  UpdateData(FALSE);
  m_setUp = TRUE;
}

void CTempoView::OnTempoChange() {
  if (m_setUp) SetModified(TRUE);
}

void CTempoView::OnTempoSpin(NMHDR* nm, LRESULT* result) {
  *result = 0;
  const auto* ud = reinterpret_cast<const NMUPDOWN*>(nm);
  // An up-down control reports a step up as a negative delta.
  const bool up = ud->iDelta < 0;
  CEdit* edit = static_cast<CEdit*>(GetDlgItem(12010));
  if (!edit) return;
  CString text;
  edit->GetWindowText(text);
  const int dot = text.Find('.');
  int start = 0, end = 0;
  edit->GetSel(start, end);
  int whole = std::atoi(text.Left(dot >= 0 ? dot : text.GetLength()));
  int hundredths = dot >= 0 ? std::atoi(text.Mid(dot + 1)) : 0;
  // The caret chooses what is stepped: behind the decimal point the hundredths, elsewhere the
  // whole number. In "120.50" the point is at index 3, so a caret at 4 or later steps hundredths.
  if (dot >= 0 && start > dot) {
    if (up) {
      // Hundredths carry into the whole number: 120.99 goes up to 121.00, and 120.00 goes down to
      // 119.99.
      if (hundredths == 99) hundredths = 0, ++whole;
      else ++hundredths;
    } else {
      if (hundredths == 0) hundredths = 99, --whole;
      else --hundredths;
    }
    // The limits apply after the carry: 4.00 down would be 3.99 and returns to 4.00, while 300.00
    // up would be 300.01 and returns to 300.00.
    if (whole < 4) whole = 4, hundredths = 0;
    else if (whole >= 300) whole = 300, hundredths = 0;
  } else {
    whole = std::clamp(whole + (up ? 1 : -1), 4, 300);
  }
  CString stepped;
  stepped.Format("%d.%02d", whole, hundredths);
  edit->SetWindowText(stepped);
  // Setting the text resets the caret to the start; without this the next click would step the
  // whole number.
  if (dot >= 0 && start > dot) edit->SetSel(start, start);
  SetModified(TRUE);
}

HRESULT CTempoView::ApplyToSong() {
  CCondTrackDoc* doc = Doc();
  // UpdateData has to succeed before the division below, since it guarantees a tempo of at least
  // 4.
  if (!doc || !UpdateData(TRUE)) return E_FAIL;
  tagMPEVENT r{};
  if (!MakeMetaRecord(&r, m_position->GetPosition(), 4)) return E_OUTOFMEMORY;
  // At the lowest tempo, 4, this is 15000000, which still fits the three bytes written below. The
  // fraction is cut off: 121 gives 495867, which reads back as 121.00.
  const auto micro = static_cast<DWORD>(60000000.0 / m_tempo);
  r.data[0] = 0x51;
  r.data[1] = static_cast<BYTE>(micro >> 16);
  r.data[2] = static_cast<BYTE>(micro >> 8);
  r.data[3] = static_cast<BYTE>(micro);
  // A refused write is a failed Apply: the page stays open and dirty, nothing is lost.
  return WriteEvent(doc, &r, &doc->m_editEvent) ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- time signature

IMPLEMENT_DYNCREATE(CTimeSigView, CEditPageView)

BEGIN_MESSAGE_MAP(CTimeSigView, CEditPageView)
  ON_EN_CHANGE(12000, &CTimeSigView::OnChange)
  ON_EN_CHANGE(12013, &CTimeSigView::OnChange)
  ON_CBN_SELCHANGE(12012, &CTimeSigView::OnChange)
END_MESSAGE_MAP()

// Denominators 1 to 64: 64ths are a meter the song can hold.
constexpr int kDenominators = 7;

void CTimeSigView::DoDataExchange(CDataExchange* dx) {
  // The list index is itself the exponent of the denominator, so index 3 means 8. The strings
  // filled in OnInitialUpdate must stay in that order.
  DDX_CBIndex(dx, 12012, m_denominator);
  DDX_Text(dx, 12000, m_measure);
  DDX_Text(dx, 12013, m_numerator);
  // The numerator is written as one byte, hence the upper limit of 255.
  DDV_MinMaxInt(dx, m_numerator, 1, 255);
}

void CTimeSigView::OnInitialUpdate() {
  if (m_setUp) {
    UpdateData(FALSE);
    return;
  }
  SetModified(TRUE);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(12014))) spin->SetRange32(1, 255);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(12002))) spin->SetRange32(1, 9999);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(12012))) {
    combo->ResetContent();
    for (int i = 0; i < kDenominators; ++i) {
      CString text;
      text.Format("%d", 1 << i);
      combo->AddString(text);
    }
  }
  CCondTrackDoc* doc = Doc();
  int measure = 1, beat = 1;
  UINT tick = 0;
  // A position that cannot be converted leaves m_measure at its default. The meter is read at the
  // same time, m_insertTime, both for a new event and for an edited one.
  if (doc && doc->TicksToPosition(doc->m_insertTime, &measure, &beat, &tick, MPTIME_TICKS, 0)) m_measure = measure;
  MPMETER meter{};
  if (doc && doc->GetMeter(doc->m_insertTime, &meter)) {
    m_numerator = static_cast<int>(meter.numerator);
    // A meter the list cannot show stays unselected; Apply then asks for one.
    m_denominator = meter.exponent < kDenominators ? static_cast<int>(meter.exponent) : -1;
  } else {
    // Without a meter the list starts at index 2, a denominator of 4, and the numerator keeps its
    // default.
    m_denominator = 2;
  }
  UpdateData(FALSE);
  m_setUp = TRUE;
}

void CTimeSigView::OnChange() {
  if (m_setUp) SetModified(TRUE);
}

HRESULT CTimeSigView::ApplyToSong() {
  CCondTrackDoc* doc = Doc();
  if (!doc || !UpdateData(TRUE)) return E_FAIL;
  // Index -1 means that nothing is selected. It has to be caught here because the cast to BYTE
  // below would store it as 255.
  if (m_denominator < 0 || m_denominator >= kDenominators) {
    AfxMessageBox(kStrChooseDenominator, MB_OK | MB_ICONEXCLAMATION);
    return E_FAIL;
  }
  int64_t time = 0;
  // The event goes to the first tick of the chosen measure; this page has a measure field but no
  // beat or clock.
  if (!doc->PositionToTicks(m_measure, 1, 0, &time, MPTIME_TICKS, 0) || time < 0) {
    AfxMessageBox(kStrNoSuchMeasure, MB_OK | MB_ICONEXCLAMATION);
    return E_FAIL;
  }
  tagMPEVENT r{};
  if (!MakeMetaRecord(&r, static_cast<int>(time), 5)) return E_OUTOFMEMORY;
  // For 6/8 the record is 58 06 03 18 08 in hex: type, numerator, exponent, then two bytes that do
  // not depend on the meter.
  r.data[0] = 0x58;
  r.data[1] = static_cast<BYTE>(m_numerator);
  r.data[2] = static_cast<BYTE>(m_denominator);
  r.data[3] = 24;
  r.data[4] = 8;
  return WriteEvent(doc, &r, &doc->m_editEvent) ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- marker

IMPLEMENT_DYNCREATE(CMarkerView, CEditPageView)

BEGIN_MESSAGE_MAP(CMarkerView, CEditPageView)
  ON_WM_CREATE()
  ON_EN_CHANGE(12006, &CMarkerView::OnNameChange)
END_MESSAGE_MAP()

int CMarkerView::OnCreate(LPCREATESTRUCT cs) {
  if (CEditPageView::OnCreate(cs) == -1 || !CreatePosition()) return -1;
  return 0;
}

void CMarkerView::OnInitialUpdate() {
  // The second pass must not fill the fields again or bind them a second time.
  if (m_setUp) return;
  SetModified(TRUE);
  m_position->Bind(this);
  tagMPEVENT r{};
  if (ReadEditedEvent(&r)) {
    SetDlgItemText(12006, MarkerName(r));
    ClearEventRecord(&r);
  }
  m_setUp = TRUE;
}

void CMarkerView::OnNameChange() {
  if (m_setUp) SetModified(TRUE);
}

HRESULT CMarkerView::ApplyToSong() {
  CCondTrackDoc* doc = Doc();
  if (!doc) return E_FAIL;
  CString name;
  GetDlgItemText(12006, name);
  tagMPEVENT r{};
  // An empty name is accepted and writes a marker without text.
  if (!MakeMarkerRecord(&r, m_position->GetPosition(), name)) return E_OUTOFMEMORY;
  return WriteEvent(doc, &r, &doc->m_editEvent) ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- repeat mark

IMPLEMENT_DYNCREATE(CRepeatView, CEditPageView)

BEGIN_MESSAGE_MAP(CRepeatView, CEditPageView)
  ON_WM_CREATE()
  ON_CBN_SELCHANGE(12032, &CRepeatView::OnKindChange)
  ON_EN_CHANGE(12040, &CRepeatView::OnChange)
  ON_CONTROL_RANGE(BN_CLICKED, 12033, 12039, &CRepeatView::OnCheck)
END_MESSAGE_MAP()

namespace {
// The index of a name is the kind stored in the mark's data, so the order must not change. Entry
// 15, the volta mark, is the one ApplyToSong treats specially.
const char* const kKindNames[kRepeatMarkKinds] = {
    "Start", "End", "Start&End", "Dal Segno", "Segno", "Da Capo", "Fermata", "Fine", "To Coda", "Coda",
    "Double Bar Line", "Double Bar Line (End)", "Bis", "Ter", "Quater", "Volta Mark"};
}  // namespace

int CRepeatView::OnCreate(LPCREATESTRUCT cs) {
  if (CEditPageView::OnCreate(cs) == -1 || !CreatePosition()) return -1;
  return 0;
}

void CRepeatView::DoDataExchange(CDataExchange* dx) {
  // No range is checked here: ApplyToSong limits the count and refuses a kind outside the list,
  // including -1 for no selection.
  DDX_Text(dx, 12040, m_count);
  DDX_CBIndex(dx, 12032, m_kind);
}

void CRepeatView::UpdateTypeControls() { ShowRepeatMarkKind(this, m_kind, &m_count, kStrRepeatCount, kStrRepeatMeasures); }

void CRepeatView::OnInitialUpdate() {
  if (m_setUp) return;
  SetModified(TRUE);
  m_position->Bind(this);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(12032))) {
    combo->ResetContent();
    for (const char* name : kKindNames) combo->AddString(name);
  }
  tagMPEVENT r{};
  // Defaults for a new mark; an edited event that is a repeat mark replaces them below.
  m_kind = 0;
  m_count = 2;
  if (ReadEditedEvent(&r)) {
    if ((r.kind & 0x100000) && IsRepeatMark(r.data, r.length)) {
      m_kind = r.data[4];
      // Kept from the edited mark so that ApplyToSong can write the same byte back.
      m_byte5 = r.data[5];
      int volta = 0;
      m_count = RepeatMarkCount(r.data, &volta);
      CheckVoltaBits(this, volta);
    }
    ClearEventRecord(&r);
  }
  // This view does not call UpdateData(FALSE) here, so the selection is set by hand, after the
  // event has decided the kind.
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(12032))) combo->SetCurSel(m_kind);
  UpdateTypeControls();
  m_setUp = TRUE;
}

void CRepeatView::OnKindChange() {
  SetModified(TRUE);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(12032))) m_kind = combo->GetCurSel();
  // The count belonged to the previous kind, so it is dropped before the controls are arranged for
  // the new one.
  m_count = 0;
  UpdateTypeControls();
}

void CRepeatView::OnChange() {
  if (m_setUp) SetModified(TRUE);
}

HRESULT CRepeatView::ApplyToSong() {
  CCondTrackDoc* doc = Doc();
  if (!doc || !UpdateData(TRUE) || m_kind < 0 || m_kind >= kRepeatMarkKinds) return E_FAIL;
  int volta = 0;
  if (m_kind == 15) {
    // A volta mark needs at least one ticked number. The check comes before the record is
    // allocated, so leaving here has nothing to free.
    volta = CheckedVoltaBits(this);
    if (!volta) {
      AfxMessageBox(kStrSelectRepeatNumber, MB_OK);
      return E_INVALIDARG;
    }
  }
  tagMPEVENT r{};
  if (!MakeMetaRecord(&r, m_position->GetPosition(), kRepeatMarkLength)) return E_OUTOFMEMORY;
  const int count = std::clamp(m_count, 0, 129);
  BYTE byte5 = m_byte5;
  // 0xFF stands for no byte kept from an edited mark, and the kind then chooses: Da Capo, kind 5,
  // gets 0x37, and Fermata, kind 6, gets 0x5E.
  if (byte5 == 0xFF) byte5 = (m_kind == 3 || m_kind == 5 || m_kind == 7) ? 0x37 : 0x5E;
  WriteRepeatMark(r.data, m_kind, byte5, count, volta);
  const BOOL written = WriteEvent(doc, &r, &doc->m_editEvent);
  // The kept byte serves one write; a later Apply chooses by kind again.
  m_byte5 = 0xFF;
  return written ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- chord

IMPLEMENT_DYNCREATE(CChordView, CEditPageView)

BEGIN_MESSAGE_MAP(CChordView, CEditPageView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_CHORD_DIRTY, &CChordView::OnDirtyAgain)
END_MESSAGE_MAP()

CChordView::~CChordView() {
  if (m_data) m_data->Release();
  if (m_database) m_database->Release();
}

int CChordView::OnCreate(LPCREATESTRUCT cs) {
  if (CEditPageView::OnCreate(cs) == -1 || !CreatePosition()) return -1;
  return 0;
}

void CChordView::OnDestroy() {
  // The embedded page holds this view as its site and sits in its window, so it is shut down,
  // loses its objects and site and is released before the window is taken apart. Setting the
  // pointer to null makes later calls that test m_page do nothing.
  if (m_page) {
    m_page->Deactivate();
    m_page->SetObjects(0, nullptr);
    m_page->SetPageSite(nullptr);
    m_page->Release();
    m_page = nullptr;
  }
  CEditPageView::OnDestroy();
}

STDMETHODIMP CChordView::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // No reference is added here, so a page holding this pointer does not keep the view alive;
  // OnDestroy has to take the site back.
  if (iid != IID_IUnknown && iid != IID_IPropertyPageSite) return E_NOINTERFACE;
  *out = static_cast<IPropertyPageSite*>(this);
  return S_OK;
}

STDMETHODIMP CChordView::OnStatusChange(DWORD flags) {
  // A status without the dirty bit is ignored, so the embedded page becoming clean, for instance
  // after the Apply in RefreshLabel, does not clear this page's mark.
  if (flags & PROPPAGESTATUS_DIRTY) {
    RefreshLabel();
    SetModified(TRUE);
  }
  return S_OK;
}

STDMETHODIMP CChordView::GetLocaleID(LCID* locale) {
  if (!locale) return E_POINTER;
  *locale = ::GetThreadLocale();
  return S_OK;
}

// Asks the database for the chord edit page and its data object, then creates that page inside
// this view. On failure m_page stays null, which RefreshLabel and ApplyChord test. The database
// and data pointers are kept until the destructor releases them.
BOOL CChordView::CreateEmbeddedPage() {
  CCondTrackDoc* doc = Doc();
  if (!doc || !doc->GetDatabase(&m_database)) return FALSE;
  CLSID clsid{};
  if (FAILED(m_database->GetEditPage(kZWKindChord, &clsid, &m_data)) || !m_data) return FALSE;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IPropertyPage, reinterpret_cast<void**>(&m_page))) ||
      !m_page) {
    m_page = nullptr;
    return FALSE;
  }
  // SetObjects takes an array of IUnknown pointers, so a local of exactly that type is passed as
  // an array of one.
  IUnknown* data = m_data;
  if (FAILED(m_page->SetObjects(1, &data))) {
    m_page->Release();
    m_page = nullptr;
    return FALSE;
  }
  m_page->SetPageSite(this);
  CRect r;
  GetClientRect(&r);
  r.InflateRect(2, 2);
  if (CWnd* measure = GetDlgItem(12000)) {
    CRect m;
    measure->GetWindowRect(&m);
    ScreenToClient(&m);
    // The page begins 8 pixels below the measure field: a field ending at 30 puts its top at 38,
    // leaving the position row free.
    r.top = m.bottom + 8;
  }
  m_page->Activate(GetSafeHwnd(), &r, FALSE);
  m_page->Show(SW_SHOW);
  return TRUE;
}

void CChordView::OnInitialUpdate() {
  if (m_setUp) return;
  m_setUp = TRUE;
  for (UINT id : {12007u, 12009u, 12011u})
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(id)))) spin->SetRange32(0, 9999);
  SetModified(TRUE);
  m_position->Bind(this);
  // Without the embedded page the position fields still work, but ApplyChord returns E_FAIL.
  if (!CreateEmbeddedPage()) return;
  // CreateEmbeddedPage succeeds only with a document, so doc needs no test here.
  CCondTrackDoc* doc = Doc();
  if (doc->m_editEvent) {
    tagMPEVENT r{};
    if (!ReadEditedEvent(&r)) return;
    m_database->SetEventData(kZWKindChord, &r);
    ClearEventRecord(&r);
  }
  RefreshLabel();
}

void CChordView::RefreshLabel() {
  if (!m_page || !m_database) return;
  // The page's input is applied first, so that the database describes the chord being edited and
  // not an earlier one.
  m_page->Apply();
  tagMPEVENT r{};
  if (SUCCEEDED(m_database->GetEventData(kZWKindChord, &r))) {
    WCHAR* text = nullptr;
    if (SUCCEEDED(m_database->GetText(&r, &text, nullptr)) && text) {
      SetDlgItemText(12043, zep::FromUtf16(text, CP_UTF8).c_str());
      // The text was handed over in task memory and is freed here, after the label has taken its
      // own copy.
      CoTaskMemFree(text);
    }
  }
  ClearEventRecord(&r);
}

BOOL CChordView::PreTranslateMessage(MSG* msg) {
  // The embedded page sees each message first; S_OK means it used the message, and the view must
  // not handle it again.
  if (m_page && m_page->TranslateAccelerator(msg) == S_OK) return TRUE;
  return CEditPageView::PreTranslateMessage(msg);
}

LRESULT CChordView::OnDirtyAgain(WPARAM, LPARAM) {
  SetModified(TRUE);
  return 0;
}

HRESULT CChordView::ApplyChord() {
  CCondTrackDoc* doc = Doc();
  if (!doc || !m_database || !m_page) return E_FAIL;
  // Puts the page's input into the database, from which the event record is then built. The record
  // carries no position of the user's choice yet, so time and format are set from the position
  // fields.
  const HRESULT applied = m_page->Apply();
  if (FAILED(applied)) return applied;
  tagMPEVENT record{};
  if (FAILED(m_database->GetEventData(kZWKindChord, &record))) return E_OUTOFMEMORY;
  record.time = m_position->GetPosition();
  record.format = MPTIME_TICKS;
  const POSITION track = doc->m_posCurTrack, block = doc->m_posCurBlock;
  // The chords already at the position: the new one takes their place.
  std::vector<POSITION> there;
  {
    CDocAccess access(doc);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    if (!access.IsOpen() || !doc->GetFirstEventEx(track, block, &event, &e, &next, 0x100000)) {
      ClearEventRecord(&record);
      return E_FAIL;
    }
    while (event) {
      // The walk relies on events coming in time order and stops at the first one after the new
      // position.
      if (e.time > record.time) break;
      int kind = kZWKindChord;
      // Events are only collected here. They are deleted after the insert has succeeded, inside
      // the edit opened below.
      if (e.time == record.time && m_database->IsKind(&e, &kind) == S_OK) there.push_back(event);
      if (!doc->GetNextEventEx(track, block, &event, &e, &next, 0x100000)) break;
    }
    ClearEventRecord(&e);
  }
  // One edit covers the insert and the deletions that follow, so they form a single change to the
  // song.
  CDocEdit edit(doc, kStrInsertEvent);
  if (!edit.IsOpen()) {
    ClearEventRecord(&record);
    return E_FAIL;
  }
  // Inserted first: a refused insert deletes nothing.
  POSITION inserted = nullptr;
  const BOOL in = doc->InsertEvent(track, block, &record, &inserted, FALSE);
  ClearEventRecord(&record);
  if (!in) return E_FAIL;
  // The edited event is left to the next statement, so it is deleted once even when it lies at the
  // same position. Moving a chord from tick 960 to an occupied 1920 inserts at 1920, deletes the
  // old chord there, then the one at 960.
  for (POSITION old : there)
    if (old != doc->m_editEvent && old != inserted) doc->DeleteEvent(track, block, old);
  if (doc->m_editEvent && doc->m_editEvent != inserted) doc->DeleteEvent(track, block, doc->m_editEvent);
  // The edited chord is gone; the next Apply of this page edits the one just written.
  doc->m_editEvent = inserted;
  const int measures = ItemInt(this, 12006), beats = ItemInt(this, 12008), clocks = ItemInt(this, 12010);
  int m = 0, b = 0;
  UINT t = 0;
  int64_t stepped = 0;
  MPMETER meter{};
  // Measures are stepped through the song's meters, then beats are counted with the meter found at
  // the new place. From 2:1:0 with steps of one measure and one beat, at 480 ticks a beat, the
  // position becomes the start of measure 3 plus 480. When all three fields are 0 nothing moves.
  if ((measures || beats || clocks) && doc->TicksToPosition(m_position->GetPosition(), &m, &b, &t, MPTIME_TICKS, 0) &&
      doc->PositionToTicks(m + measures, b, t, &stepped, MPTIME_TICKS, 0) &&
      doc->GetMeterEx(static_cast<int>(stepped), &meter)) {
    stepped += static_cast<int64_t>(beats) * meter.ticksPerBeat + clocks;
    m_position->SetPosition(static_cast<int>(stepped));
    // An auto-step run writes a new chord at each step.
    doc->m_editEvent = nullptr;
  }
  // ApplyPage clears the dirty mark after a successful write. The posted message sets it again
  // afterwards, so the page can be applied repeatedly.
  PostMessage(WM_CHORD_DIRTY, 0, 0);
  return S_OK;
}

HRESULT CChordView::ApplyToSong() { return ApplyChord(); }

// ---------------------------------------------------------------- marker list

BEGIN_MESSAGE_MAP(CGridListCtrl, CListCtrl)
  ON_WM_RBUTTONDOWN()
  ON_WM_MBUTTONDOWN()
END_MESSAGE_MAP()

void CGridListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int item = static_cast<int>(dis->itemID);
  const UINT state = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
  const bool focused = ::GetFocus() == m_hWnd;
  // A selected row stays highlighted without the focus only when the list has the
  // LVS_SHOWSELALWAYS style; a drop target is highlighted regardless.
  const bool highlighted = ((state & LVIS_SELECTED) && (focused || (GetStyle() & LVS_SHOWSELALWAYS))) ||
                           (state & LVIS_DROPHILITED);
  CRect row;
  if (!GetItemRect(item, &row, LVIR_BOUNDS)) return;
  CRect client;
  GetClientRect(&client);
  // Columns may be narrower than the list, so background and grid line are extended to its right
  // edge. The bottom pixel is left for the line.
  row.right = std::max(row.right, client.Width());
  row.bottom -= 1;
  dc->FillSolidRect(&row, ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const COLORREF oldText = dc->SetTextColor(::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen grid(PS_SOLID, 1, ::GetSysColor(COLOR_ACTIVEBORDER));
  CPen* oldPen = dc->SelectObject(&grid);
  dc->MoveTo(row.left, row.bottom);
  dc->LineTo(row.right, row.bottom);
  // The first cell is the row's label, each further one its column's place after it.
  CRect cell;
  // The loop ends when no rectangle is returned for a column, so it needs no column count.
  for (int column = 0; GetSubItemRect(item, column, static_cast<int>(LVIR_LABEL), cell); ++column) {
    dc->MoveTo(cell.right - 1, row.top);
    dc->LineTo(cell.right - 1, row.bottom);
    CString text = GetItemText(item, column).Left(259);
    CRect inner = cell;
    // Two pixels come off each side; a cell of 4 or fewer would be left with no width.
    if (inner.Width() > 4) inner.DeflateRect(2, 0);
    dc->DrawText(text, &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
  }
  dc->MoveTo(row.left, row.top);
  dc->LineTo(row.left, row.bottom);
  // The old pen goes back before the local one is destroyed, since a pen must not be deleted while
  // selected into a device context.
  dc->SelectObject(oldPen);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
  if ((state & LVIS_FOCUSED) && focused) dc->DrawFocusRect(&row);
}

IMPLEMENT_DYNCREATE(CMarkerListView, CEditPageView)

BEGIN_MESSAGE_MAP(CMarkerListView, CEditPageView)
  ON_WM_CREATE()
  ON_BN_CLICKED(12031, &CMarkerListView::OnMove)
  ON_BN_CLICKED(12008, &CMarkerListView::OnDelete)
  ON_BN_CLICKED(12049, &CMarkerListView::OnInsert)
  ON_NOTIFY(NM_CLICK, 12009, &CMarkerListView::OnListClick)
  ON_NOTIFY(NM_DBLCLK, 12009, &CMarkerListView::OnListDoubleClick)
  ON_EN_KILLFOCUS(12000, &CMarkerListView::OnEditKillFocus)
  ON_MESSAGE(WM_MARKER_ROW_EDIT, &CMarkerListView::OnStartRowEdit)
END_MESSAGE_MAP()

int CMarkerListView::OnCreate(LPCREATESTRUCT cs) {
  if (CEditPageView::OnCreate(cs) == -1) return -1;
  CCondTrackDoc* doc = Doc();
  // The list cannot be created without a marker lane in the document.
  if (!doc || !doc->m_markerLane) return -1;
  m_lane = doc->m_markerLane;
  // One edit control serves all cells. It is created hidden and without size, then moved and shown
  // when an edit starts; its id is the one the kill-focus entry in the message map listens to.
  if (!m_edit.CreateEx(0, "EDIT", "", WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, 12000))
    return -1;
  return 0;
}

void CMarkerListView::OnInitialUpdate() {
  if (!m_setUp) {
    m_setUp = TRUE;
    m_list.SubclassDlgItem(12009, this);
    CRect client;
    m_list.GetClientRect(&client);
    CString location, name;
    location.LoadString(kStrLocation);
    name.LoadString(kStrName);
    m_list.InsertColumn(0, location, LVCFMT_LEFT, client.Width() / 2);
    m_list.InsertColumn(1, name, LVCFMT_LEFT, client.Width() / 2);
    FillList();
    m_edit.SetFont(m_list.GetFont());
    return;
  }
  CCondTrackDoc* doc = Doc();
  // Reached on the second initial update. The request is cleared first so that it starts one edit
  // only, and the edit is posted so that it takes the focus after the page has finished opening.
  if (doc && doc->m_insertMarker) {
    doc->m_insertMarker = 0;
    PostMessage(WM_MARKER_ROW_EDIT, 0, 0);
  }
}

CString CMarkerListView::LocationText(int ticks) {
  int m = 0, b = 0;
  UINT t = 0;
  CString text;
  // Measure 3, beat 2, clock 120 gives "0003:02:120". A failed conversion gives an empty string,
  // which makes FillList leave the event out.
  if (Doc() && Doc()->TicksToPosition(ticks, &m, &b, &t, MPTIME_TICKS, 0)) text.Format("%04d:%02d:%03u", m, b, t);
  return text;
}

// The rows come from the song itself, each keeping its event: a row that could not be listed
// never shifts the rows after it onto the wrong marker.
void CMarkerListView::FillList() {
  // The list and m_rows are emptied together because a row index is used for both.
  m_list.DeleteAllItems();
  m_rows.clear();
  m_editRow = -1;
  CCondTrackDoc* doc = Doc();
  if (!doc) return;
  CDocAccess access(doc);
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT r{};
  if (!access.IsOpen() || !doc->GetFirstEventEx(doc->m_posCurTrack, doc->m_posCurBlock, &event, &r, &next, 0x100000))
    return;
  while (event) {
    if (r.data && r.length >= 1 && r.data[0] == 0x06) {
      const CString location = LocationText(static_cast<int>(r.time));
      if (!location.IsEmpty()) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), location);
        m_list.SetItemText(row, 1, MarkerName(r));
        m_list.SetItemData(row, static_cast<DWORD_PTR>(r.time));
        // Pushed in the same step as the list row, so both keep the same index. The row of
        // m_editEvent is remembered for StartRowEdit.
        m_rows.push_back({event, static_cast<int>(r.time)});
        if (event == doc->m_editEvent) m_editRow = row;
      }
    }
    if (!doc->GetNextEventEx(doc->m_posCurTrack, doc->m_posCurBlock, &event, &r, &next, 0x100000)) break;
  }
  ClearEventRecord(&r);
}

POSITION CMarkerListView::RowEvent(int row) const {
  // Any index outside the rows gives null, including the -1 that SelectedRow returns, so callers
  // can pass that result straight on.
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].event : nullptr;
}

int CMarkerListView::SelectedRow() const { return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1; }

int CMarkerListView::AddRow(int time, POSITION event, const CString& name) {
  // The row goes behind those with the same time: with 0, 960, 960, 1920 a new 960 lands at index
  // 3. The list and m_rows receive it at the same place.
  size_t at = 0;
  while (at < m_rows.size() && m_rows[at].time <= time) ++at;
  const int row = m_list.InsertItem(static_cast<int>(at), LocationText(time));
  m_list.SetItemText(row, 1, name);
  m_list.SetItemData(row, static_cast<DWORD_PTR>(time));
  m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), Row{event, time});
  m_editRow = row;
  return row;
}

int CMarkerListView::ParseLocation(const CString& text) {
  // Reads measure, beat and clock with any one character between them. Missing parts become 1, 1
  // and 0, so "5" means 5:1:0. A position the song cannot convert gives tick 0.
  const char* p = text;
  auto number = [&p]() {
    int v = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0'), any = true;
    return any ? v : 0;
  };
  int measure = number();
  if (*p) ++p;
  int beat = number();
  if (*p) ++p;
  const int clock = std::atoi(p);
  if (measure <= 0) measure = 1;
  if (beat <= 0) beat = 1;
  int64_t ticks = 0;
  if (!Doc() || !Doc()->PositionToTicks(measure, beat, static_cast<UINT>(std::max(0, clock)), &ticks, MPTIME_TICKS, 0))
    return 0;
  return static_cast<int>(ticks);
}

int CMarkerListView::AddMarkerFromText(CString& text, POSITION* event) {
  CCondTrackDoc* doc = Doc();
  if (!doc) return -1;
  const BOOL editing = event && *event;
  CDocEdit edit(doc, editing ? kStrChangeEvent : kStrInsertEvent);
  if (!edit.IsOpen()) return -1;
  CString location, name;
  // The first blank separates location and name. Without one, the location reaches to the last
  // digit: "0005:01:000Verse" gives the name "Verse". Text with neither blank nor digit is all
  // name and goes to 1:1:0.
  const int blank = text.Find(' ');
  if (blank >= 0) {
    location = text.Left(blank);
    name = text.Mid(blank + 1);
  } else {
    int end = text.GetLength();
    while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9')) --end;
    location = text.Left(end);
    name = text.Mid(end);
  }
  const int time = ParseLocation(location);
  tagMPEVENT r{};
  if (!MakeMarkerRecord(&r, time, name)) return -1;
  BOOL written = FALSE;
  if (editing) {
    POSITION handle = *event;
    written = doc->SetEvent(doc->m_posCurTrack, doc->m_posCurBlock, &handle, &r, 0xFFFF, FALSE);
    // The caller gets the handle that is valid after the write, which AddRow then stores for the
    // row.
    if (written) *event = handle;
  } else {
    POSITION made = nullptr;
    written = doc->InsertEvent(doc->m_posCurTrack, doc->m_posCurBlock, &r, &made, FALSE);
    if (written && event) *event = made;
  }
  ClearEventRecord(&r);
  if (!written) return -1;
  // On success the caller's text is cut down to the name, ready for the list's second column; the
  // return value is the time, or -1 on failure.
  text = name;
  return time;
}

void CMarkerListView::OnMove() {
  SetModified(FALSE);
  const int row = SelectedRow();
  if (row >= 0 && row < static_cast<int>(m_rows.size()) && Doc()) Doc()->SetCurrentTime(m_rows[static_cast<size_t>(row)].time);
}

void CMarkerListView::OnDelete() {
  SetModified(FALSE);
  const POSITION event = RowEvent(SelectedRow());
  CCondTrackDoc* doc = Doc();
  if (!event || !doc) return;
  {
    CDocEdit edit(doc, kStrDeleteEvent);
    if (!edit.IsOpen()) return;
    doc->DeleteEvent(doc->m_posCurTrack, doc->m_posCurBlock, event);
  }
  // The edit is closed by the end of the block above before the list is read again from the song.
  FillList();
}

void CMarkerListView::StartInsert() {
  SetModified(FALSE);
  CCondTrackDoc* doc = Doc();
  if (!doc) return;
  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  m_edit.MoveWindow(list.left, list.bottom, list.Width(), 20, TRUE);
  m_edit.ShowWindow(SW_SHOW);
  // The trailing blank is the separator AddMarkerFromText looks for, so a name can be typed right
  // after the location.
  m_edit.SetWindowText(LocationText(doc->m_insertTime) + " ");
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  // Row -1 tells OnEditKillFocus that the text is a new marker.
  m_editRow = -1;
  m_editColumn = 0;
}

void CMarkerListView::OnInsert() { StartInsert(); }

void CMarkerListView::StartRowEdit() {
  if (m_editRow < 0) {
    StartInsert();
    return;
  }
  m_list.SetItemState(m_editRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  const POSITION event = RowEvent(m_editRow);
  if (!event) return;
  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  m_edit.MoveWindow(list.left, list.bottom, list.Width(), 20, TRUE);
  m_edit.ShowWindow(SW_SHOW);
  // Location and name are joined with a blank, the form AddMarkerFromText splits again.
  m_edit.SetWindowText(m_list.GetItemText(m_editRow, 0) + " " + m_list.GetItemText(m_editRow, 1));
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  // Column -1 with a valid row marks an edit of the whole row.
  m_editColumn = -1;
}

LRESULT CMarkerListView::OnStartRowEdit(WPARAM, LPARAM) {
  StartRowEdit();
  return 0;
}

void CMarkerListView::OnListClick(NMHDR*, LRESULT* result) {
  *result = 0;
  SetModified(FALSE);
  // A click in the list drops text left over from an unfinished edit, so Apply has nothing to
  // write.
  m_pending.Empty();
}

void CMarkerListView::OnListDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  SetModified(FALSE);
  CPoint at;
  ::GetCursorPos(&at);
  m_list.ScreenToClient(&at);
  LVHITTESTINFO hit{};
  hit.pt = at;
  if (m_list.SubItemHitTest(&hit) < 0 || hit.iSubItem < 0) return;
  const int row = SelectedRow();
  if (row < 0 || !RowEvent(row)) return;
  const int column = hit.iSubItem;
  CRect cell;
  if (!m_list.GetSubItemRect(row, column, static_cast<int>(LVIR_LABEL), cell)) return;
  // The cell rectangle is in the list's coordinates, while the edit is a child of the view, so it
  // is converted by way of the screen.
  m_list.ClientToScreen(&cell);
  ScreenToClient(&cell);
  m_edit.MoveWindow(&cell, TRUE);
  m_edit.ShowWindow(SW_SHOW);
  m_editRow = row;
  m_editColumn = column;
  m_edit.SetWindowText(column ? m_list.GetItemText(row, 1) : LocationText(m_rows[static_cast<size_t>(row)].time));
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
}

void CMarkerListView::CommitCell(const CString& text, POSITION event, int column, int row) {
  CCondTrackDoc* doc = Doc();
  if (!doc || !event) return;
  CDocEdit edit(doc, kStrChangeEvent);
  if (!edit.IsOpen()) return;
  tagMPEVENT r{};
  if (!doc->GetEventEx(doc->m_posCurTrack, doc->m_posCurBlock, event, &r, 0)) return;
  CString name;
  if (column == 0) {
    // For the location column only the time changes and the event's data is kept. For the name
    // column the old data is released first and a new record is built at the row's time.
    r.time = ParseLocation(text);
    name = MarkerName(r);
  } else {
    ClearEventRecord(&r);
    const int time = row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].time : 0;
    if (!MakeMarkerRecord(&r, time, text)) return;
    name = text;
  }
  r.format = MPTIME_TICKS;
  POSITION handle = event;
  const BOOL written = doc->SetEvent(doc->m_posCurTrack, doc->m_posCurBlock, &handle, &r, 0xFFFF, FALSE);
  // Time and name are taken out before the record is cleared, since the row is rebuilt from them.
  const int time = static_cast<int>(r.time);
  ClearEventRecord(&r);
  if (!written) return;
  // The row is found by its old handle, removed, and added again with the new one, because a
  // changed time can alter its place in the order.
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].event == event) {
      m_list.DeleteItem(static_cast<int>(i));
      m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  AddRow(time, handle, name);
}

void CMarkerListView::OnEditKillFocus() {
  // A hidden edit has already been dealt with, so a further loss of focus must not commit its text
  // twice.
  if (!m_edit.IsWindowVisible()) return;
  CString text;
  m_edit.GetWindowText(text);
  m_edit.ShowWindow(SW_HIDE);
  CWnd* focus = CWnd::GetFocus();
  if (focus == this) m_list.SetFocus();
  const int key = m_edit.m_lastKey;
  // Reset so that the next edit does not inherit the key that ended this one.
  m_edit.m_lastKey = 0;
  const bool toInsert = focus && focus->GetDlgCtrlID() == 12049;
  // Escape discards the text, leaving without a key keeps it for Apply, and any other recorded key
  // commits it at once. Moving to the insert button, 12049, also commits, so the text is written
  // before a new insert starts.
  if (!toInsert && (key == 0 || key == VK_ESCAPE)) {
    if (key == VK_ESCAPE) {
      SetModified(FALSE);
      return;
    }
    // Left without a key: kept for Apply, as the edit it came from.
    m_pending = text;
    m_pendingColumn = m_editColumn;
    // The event is remembered and not the row, because row numbers can shift before Apply.
    m_pendingEvent = m_editRow >= 0 ? RowEvent(m_editRow) : nullptr;
    SetModified(TRUE);
    return;
  }
  // Three cases: no row means a new marker, a row without a column means a whole changed row, and
  // both mean a single cell.
  if (m_editRow < 0) {
    POSITION made = nullptr;
    const int time = AddMarkerFromText(text, &made);
    if (time >= 0) AddRow(time, made, text);
  } else if (m_editColumn < 0) {
    POSITION event = RowEvent(m_editRow);
    const int row = m_editRow;
    const int time = AddMarkerFromText(text, &event);
    if (time >= 0) {
      // The old row is removed only after the write succeeded. AddRow then places the marker by
      // its new time.
      m_list.DeleteItem(row);
      m_rows.erase(m_rows.begin() + row);
      AddRow(time, event, text);
    }
  } else {
    CommitCell(text, RowEvent(m_editRow), m_editColumn, m_editRow);
  }
}

HRESULT CMarkerListView::ApplyToSong() {
  CCondTrackDoc* doc = Doc();
  if (!doc || m_pending.IsEmpty()) return S_OK;
  CString text = m_pending;
  // Emptied before writing, so a second Apply does not write the same text again.
  m_pending.Empty();
  // The pending text is the edit it was typed as: a renamed or moved cell, a changed row, or a
  // new marker.
  if (m_pendingEvent && m_pendingColumn >= 0) {
    int row = -1;
    // The row is looked up by event now, since rows may have been added or removed after the text
    // was typed.
    for (size_t i = 0; i < m_rows.size(); ++i)
      if (m_rows[i].event == m_pendingEvent) row = static_cast<int>(i);
    CommitCell(text, m_pendingEvent, m_pendingColumn, row);
  } else {
    POSITION event = m_pendingEvent;
    const int time = AddMarkerFromText(text, &event);
    if (time >= 0) FillList();
  }
  return S_OK;
}
