/*
 * Hosts the property pages of one media-object effect in a dialog, auditions the effect and
 * renders it to files. Window creation builds the effect, its presets and its pages; OnInitDialog
 * then shows the first page and turns off OK and the audition button when the offline processor
 * cannot negotiate with the effect. Pages, presets, audition and final render all work on the one
 * m_effect, so an applied edit or a loaded preset is what the next render uses. An audition
 * renders the job to its output file, plays it through g_app and renders it again from a timer
 * when playback ends. OnDestroy stops the audition, restores the audio mode and deactivates the
 * page before the effect is released.
 */
#include "main/host/dmo/DmoEffectDlg.h"

#include <algorithm>

#include "main/dialogs/ParamSetupListDlg.h"
#include "main/host/dmo/DmoEffect.h"
#include "main/host/dmo/EffectPresets.h"
#include "main/host/dmo/res/DmoDialogResources.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/File.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr UINT kCommandFailed = 61705;
constexpr UINT kOutOfMemory = 61706;
constexpr UINT kAuditionText = 3019, kStopText = 3005, kAddText = 3052;
// Preset names become element names in a compound file, which hold at most 31 characters and may
// not contain a slash, backslash, colon or exclamation mark.
constexpr int kPresetNameLimit = 31;
constexpr char kPresetNameRefused[] = "./:!\\";

IEffectDialogApp* g_app = nullptr;

// Takes over a string that a COM call allocated: it is copied and then freed, so the caller must
// not touch the pointer again. Null gives an empty string.
CString FromTask(LPOLESTR text) {
  if (!text) return {};
  CString s(zep::FromUtf16(text).c_str());
  CoTaskMemFree(text);
  return s;
}

// The wait cursor for the length of a render.
struct WaitCursor {
  WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
  }
  ~WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
  }
};

CString Loaded(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

namespace zep::dmohost {
void SetEffectDialogApp(IEffectDialogApp* app) { g_app = app; }
IEffectDialogApp* GetEffectDialogApp() { return g_app; }
}  // namespace zep::dmohost

// ---------------------------------------------------------------- page site

STDMETHODIMP CDmoEffectDlg::Site::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // No reference is added, because the site is a member of the dialog and lives exactly as long as
  // it; AddRef and Release return fixed numbers. Pages must therefore drop the site before the
  // dialog goes, which ReleasePages sees to.
  if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
    *ppv = static_cast<IPropertyPageSite*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Called by a page when its controls change. Until a first page is active m_current is -1 and the
// notice is ignored.
STDMETHODIMP CDmoEffectDlg::Site::OnStatusChange(DWORD flags) {
  // Every change reaches the effect at once.
  if ((flags & (PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE)) && m_owner->m_current >= 0) {
    IPropertyPage* page = m_owner->m_pages[static_cast<size_t>(m_owner->m_current)].page;
    // S_OK means dirty and S_FALSE means unchanged; both are success codes, so the test has to be
    // for S_OK itself.
    if (page->IsPageDirty() == S_OK) page->Apply();
  }
  return S_OK;
}

STDMETHODIMP CDmoEffectDlg::Site::GetLocaleID(LCID* locale) {
  if (!locale) return E_POINTER;
  *locale = AfxGetUILanguage();
  return S_OK;
}

STDMETHODIMP CDmoEffectDlg::Site::GetPageContainer(IUnknown**) { return E_NOTIMPL; }
STDMETHODIMP CDmoEffectDlg::Site::TranslateAccelerator(MSG*) { return E_NOTIMPL; }

// ---------------------------------------------------------------- creation

BEGIN_MESSAGE_MAP(CDmoEffectDlg, CDialog)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_BN_CLICKED(CDmoEffectDlg::kAudition, &CDmoEffectDlg::OnAudition)
END_MESSAGE_MAP()

CDmoEffectDlg::CDmoEffectDlg(const DmoRenderJob& job, const std::vector<DmoRenderEvent>* events, BOOL tabsAlways,
                             CWnd* parent)
    : CDialog(IDD, parent), m_job(job), m_events(events), m_tabsAlways(tabsAlways) {
  ZepDmoDialogResources();
}

CDmoEffectDlg::~CDmoEffectDlg() { ReleasePages(); }

int CDmoEffectDlg::OnCreate(LPCREATESTRUCT cs) {
  // CreateEffect runs only when the base class succeeded. The result is kept in m_created because
  // OnInitDialog has to know it as well.
  m_created = CDialog::OnCreate(cs) != -1 && CreateEffect();
  return m_created ? 0 : -1;
}

// Presets are optional: an effect without IPersistStream leaves m_presets null, and the menus and
// the rename then do nothing. IMediaObject and at least one property page are required, and
// without them the dialog does not open.
BOOL CDmoEffectDlg::CreateEffect() {
  m_effect = std::make_unique<CDmoEffect>();
  if (FAILED(m_effect->Create(m_job.effectClsid))) return FALSE;
  IPersistStream* persist = nullptr;
  if (SUCCEEDED(m_effect->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) && persist) {
    m_presets = std::make_unique<CEffectPresets>(persist, m_job.effectClsid);
    // CEffectPresets has added its own reference, so the one from the query is given back here.
    persist->Release();
  }
  // This reference is held until ReleasePages and is the object that each page edits.
  if (FAILED(m_effect->QueryInterface(IID_IMediaObject, reinterpret_cast<void**>(&m_object))) || !m_object)
    return FALSE;
  return CreatePages();
}

BOOL CDmoEffectDlg::CreatePages() {
  ISpecifyPropertyPages* specify = nullptr;
  if (FAILED(m_effect->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) || !specify) {
    AfxMessageBox(kCommandFailed);
    return FALSE;
  }
  CAUUID ids{};
  const HRESULT hr = specify->GetPages(&ids);
  specify->Release();
  if (FAILED(hr)) return FALSE;
  BOOL ok = TRUE;
  // The first page that fails ends the loop. Pages already in m_pages are left for ReleasePages,
  // while the failing one is still only in the local p and has to be let go here.
  for (ULONG i = 0; i < ids.cElems && ok; ++i) {
    Page p;
    if (FAILED(CoCreateInstance(ids.pElems[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                reinterpret_cast<void**>(&p.page))) ||
        !p.page) {
      ok = FALSE;
      break;
    }
    IUnknown* object = m_object;
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    if (FAILED(p.page->SetPageSite(&m_site)) || FAILED(p.page->SetObjects(1, &object)) ||
        FAILED(p.page->GetPageInfo(&info))) {
      // Undoes whatever part of the setup had succeeded, so the page keeps no pointer to the
      // effect or to the site.
      p.page->SetObjects(0, nullptr);
      p.page->SetPageSite(nullptr);
      p.page->Release();
      ok = FALSE;
      break;
    }
    p.size = CSize(info.size.cx, info.size.cy);
    // GetPageInfo hands over ownership of its three strings, and each passes through FromTask once
    // to be freed.
    p.title = FromTask(info.pszTitle);
    p.docString = FromTask(info.pszDocString);
    p.helpFile = FromTask(info.pszHelpFile);
    p.helpContext = info.dwHelpContext;
    m_pages.push_back(p);
  }
  // Reached after a break too, so the identifier array is freed on failure as well as on success.
  CoTaskMemFree(ids.pElems);
  return ok && !m_pages.empty();
}

// Runs from OnDestroy and again from the destructor; the second run finds an empty list and null
// pointers and does nothing. The pages give up the object and the site before their own release,
// and the presets and m_object go before m_effect.
void CDmoEffectDlg::ReleasePages() {
  for (Page& p : m_pages) {
    p.page->SetObjects(0, nullptr);
    p.page->SetPageSite(nullptr);
    p.page->Release();
  }
  m_pages.clear();
  m_current = -1;
  m_presets.reset();
  if (m_object) m_object->Release();
  m_object = nullptr;
  m_effect.reset();
}

// ---------------------------------------------------------------- initialisation and layout

BOOL CDmoEffectDlg::OnInitDialog() {
  // A window whose creation failed goes before it is shown, so the dialog never opens.
  if (!m_created) {
    DestroyWindow();
    return FALSE;
  }
  CDialog::OnInitDialog();
  auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (tabs) tabs->InsertItem(static_cast<int>(i), m_pages[i].title);
  SetWindowText(m_job.effectName.c_str());
  if (!ActivatePage(0, FALSE)) return TRUE;
  SetDlgItemText(kAudition, Loaded(kAuditionText));
  m_auditioning = FALSE;

  // Tries the job against the effect before the user can start anything. On failure the dialog
  // still opens with its pages, but neither OK nor the audition button can be pressed.
  COfflineProcessor probe;
  if (FAILED(probe.Negotiate(m_effect.get(), &m_job))) {
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    if (CWnd* audition = GetDlgItem(kAudition)) audition->EnableWindow(FALSE);
  }
  // The flag is cleared for the life of the dialog. Since the application only offers a toggle,
  // m_modeChanged records that it was set, and OnDestroy toggles it back only in that case.
  if (g_app && (g_app->GetAudioMode() & kAudioOnlyWhilePlaying)) {
    g_app->ToggleAudioMode(kAudioOnlyWhilePlaying);
    m_modeChanged = TRUE;
  }
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  CEffectHeader::Create(this, w, m_name, kNamePane, m_programButton, kProgramButton, m_presetButton, kPresetButton);
  m_name.SetText(CurrentProgramName());
  return TRUE;
}

CString CDmoEffectDlg::CurrentProgramName() {
  if (!m_presets) return {};
  CStringList names;
  const int at = m_presets->GetProgramNames(names);
  const POSITION p = names.FindIndex(at);
  return p ? names.GetAt(p) : CString();
}

void CDmoEffectDlg::PlaceHeaderControls(int width) {
  CEffectHeader::Place(width, m_name, m_programButton, m_presetButton);
}

// Places the tabs, the page area and the three buttons, then sizes the window around them. A
// single 300 x 200 page without tabs, with 75 x 23 buttons, gets the area from y 32 to 232; the
// buttons stand at y 237 with Cancel at x 220, OK at 140 and the audition button at 45, and the
// client area becomes 300 x 265.
void CDmoEffectDlg::LayOut(const CSize& page, CRect& pageRect) {
  auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
  int top = kHeaderHeight;
  if (!m_tabsAlways && m_pages.size() == 1) {
    if (tabs) tabs->ShowWindow(SW_HIDE);
  } else if (tabs) {
    CRect item;
    // The height of a real tab follows the font; 20 stands in when the control has no item to
    // measure. With 20 the page starts at 32 + 20 + 5 = 57.
    const int itemHeight = tabs->GetItemRect(0, &item) ? item.Height() : 20;
    tabs->MoveWindow(0, kHeaderHeight, page.cx, itemHeight + 5);
    tabs->ShowWindow(SW_SHOW);
    top = kHeaderHeight + itemHeight + 5;
  }
  pageRect = CRect(0, top, page.cx, top + page.cy);

  CRect button(0, 0, 75, 23);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->GetWindowRect(&button);
  const int bw = button.Width(), bh = button.Height();
  int width = page.cx, gap = 20;
  // The wide row needs three buttons plus 35: margins of 5 at both ends, 5 between OK and Cancel,
  // and a gap of 20. A narrower page closes the gap to 5 and widens the dialog if needed: with
  // 75-wide buttons a 200-wide page gives 245, and the audition button lands at x 5.
  if (width < 3 * bw + 35) {
    gap = 5;
    width = std::max(width, 3 * bw + 20);
  }
  const int y = pageRect.bottom + 5;
  const int cancelX = width - 5 - bw, okX = cancelX - 5 - bw, auditionX = okX - gap - bw;
  if (CWnd* c = GetDlgItem(IDCANCEL)) c->MoveWindow(cancelX, y, bw, bh);
  if (CWnd* o = GetDlgItem(IDOK)) o->MoveWindow(okX, y, bw, bh);
  if (CWnd* a = GetDlgItem(kAudition)) a->MoveWindow(auditionX, y, bw, bh);

  // The client area becomes width x (buttons' bottom + 5); the window keeps its position.
  CRect outer, client;
  GetWindowRect(&outer);
  GetClientRect(&client);
  // The frame and caption are measured as window size minus client size, since SetWindowPos takes
  // the outer size.
  const int frameX = outer.Width() - client.Width(), frameY = outer.Height() - client.Height();
  SetWindowPos(nullptr, 0, 0, width + frameX, y + bh + 5 + frameY, SWP_NOMOVE | SWP_NOZORDER);
  PlaceHeaderControls(width);
}

// Shows the page in a rectangle that is either reused or laid out anew. A refresh, or a switch to
// a page of the same size, keeps m_pageRect so the window does not move its controls; the first
// activation always goes through LayOut because m_current is still -1. The caller must have
// deactivated the previous page.
BOOL CDmoEffectDlg::ActivatePage(int index, BOOL refresh) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  Page& p = m_pages[static_cast<size_t>(index)];
  CRect rect(0, kHeaderHeight, p.size.cx, kHeaderHeight + p.size.cy);
  if (refresh || (m_current >= 0 && rect.Size() == m_pageRect.Size())) {
    rect = m_pageRect;
    if (rect.IsRectEmpty()) return FALSE;
  } else {
    LayOut(p.size, rect);
  }
  if (SUCCEEDED(p.page->Activate(GetSafeHwnd(), &rect, FALSE)) && SUCCEEDED(p.page->Show(SW_SHOW))) {
    m_current = index;
    m_pageRect = rect;
    return TRUE;
  }
  p.page->Deactivate();
  AfxMessageBox(kCommandFailed);
  // An empty rectangle marks the failure: a later refresh gives up at once, and a switch to a page
  // with a real size runs LayOut again.
  m_pageRect.SetRectEmpty();
  return FALSE;
}

void CDmoEffectDlg::SwitchTo(int index) {
  if (m_current >= 0) {
    m_pages[static_cast<size_t>(m_current)].page->Show(SW_HIDE);
    m_pages[static_cast<size_t>(m_current)].page->Deactivate();
  }
  ActivatePage(index, FALSE);
  // The header is drawn in OnPaint across the client width, which LayOut may just have changed.
  Invalidate();
}

// Brings the name and the page up to date after the effect was changed from outside the page, as
// by a loaded preset. The page is deactivated and activated again in the same rectangle so that it
// can take up the effect's new values.
void CDmoEffectDlg::Refresh() {
  m_name.SetText(CurrentProgramName());
  if (m_current < 0) return;
  IPropertyPage* page = m_pages[static_cast<size_t>(m_current)].page;
  page->Show(SW_HIDE);
  page->Deactivate();
  ActivatePage(m_current, TRUE);
}

// ---------------------------------------------------------------- commands

BOOL CDmoEffectDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTabs && hdr->code == TCN_SELCHANGE) {
    if (auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs))) SwitchTo(tabs->GetCurSel());
    if (result) *result = 0;
    return TRUE;
  }
  if (hdr && hdr->idFrom == kNamePane && hdr->code == NM_RETURN) {
    // Changes the name in memory only; the store is written by AddPresets.
    if (m_presets) m_presets->SetProgramName(m_name.GetText());
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CDmoEffectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kProgramButton: ShowProgramMenu(); return TRUE;
    case kPresetButton: ShowPresetMenu(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// With TPM_RETURNCMD the chosen identifier is returned instead of being sent as a command. A
// dismissed menu gives 0, which both callers recognise as lying below kFirstMenuCommand.
UINT CDmoEffectDlg::TrackMenu(CMenu& menu, CWnd& button) {
  CRect r;
  button.GetWindowRect(&r);
  return static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this));
}

void CDmoEffectDlg::ShowProgramMenu() {
  if (!m_presets) return;
  CStringList names;
  const int current = m_presets->GetProgramNames(names);
  CMenu menu;
  menu.CreatePopupMenu();
  int i = 0;
  for (POSITION p = names.GetHeadPosition(); p; ++i)
    menu.AppendMenu(MF_STRING | (i == current ? MF_CHECKED : 0), kFirstMenuCommand + i, names.GetNext(p));
  const UINT chosen = TrackMenu(menu, m_programButton);
  menu.DestroyMenu();
  if (chosen < kFirstMenuCommand) return;
  const POSITION p = names.FindIndex(static_cast<int>(chosen - kFirstMenuCommand));
  if (!p) return;
  // The program's name is looked up among the stored presets. When none has that name the effect
  // keeps its settings and the refresh only redraws them.
  m_presets->LoadPreset(names.GetAt(p));
  Refresh();
}

// The first identifier, 33800, is the add command and stored presets follow from 33801. Choosing
// the third preset returns 33803, and 33803 - 33800 - 1 gives index 2. When the store cannot be
// read the list stays empty and only the add command is offered.
void CDmoEffectDlg::ShowPresetMenu() {
  if (!m_presets) return;
  CStringList stored;
  m_presets->ListPresets(stored);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kFirstMenuCommand, Loaded(kAddText));
  menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
  int i = 0;
  for (POSITION p = stored.GetHeadPosition(); p; ++i)
    menu.AppendMenu(MF_STRING, kFirstMenuCommand + 1 + i, stored.GetNext(p));
  const UINT chosen = TrackMenu(menu, m_presetButton);
  menu.DestroyMenu();
  if (chosen == kFirstMenuCommand) {
    AddPresets();
  } else if (chosen > kFirstMenuCommand) {
    const POSITION p = stored.FindIndex(static_cast<int>(chosen - kFirstMenuCommand - 1));
    if (!p) return;
    m_presets->LoadPreset(stored.GetAt(p));
    Refresh();
  }
}

void CDmoEffectDlg::AddPresets() {
  CStringList stored;
  m_presets->ListPresets(stored);
  CParamSetupListDlg list(this);
  list.SetList(&stored, kPresetNameLimit, kPresetNameRefused);
  if (list.DoModal() != IDOK) return;
  std::vector<PresetEdit> edits;
  // The actions keep their order, because SavePresets applies them one after another: removing a
  // name and then adding it differs from the reverse.
  for (POSITION p = list.GetActions().GetHeadPosition(); p;) {
    const NameListAction& a = list.GetActions().GetNext(p);
    edits.push_back({a.remove ? TRUE : FALSE, a.name});
  }
  m_presets->SavePresets(edits);
  Refresh();
}

BOOL CDmoEffectDlg::PreTranslateMessage(MSG* msg) {
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
    // The active page sees keys first, so its own tabbing and shortcuts work before the dialog's
    // handling.
    if (m_current >= 0 && m_pages[static_cast<size_t>(m_current)].page->TranslateAccelerator(msg) == S_OK) return TRUE;
    // Enter renames while the name is edited (on key-up) instead of pressing OK.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_name.IsEditing()) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- audition and rendering

void CDmoEffectDlg::OnAudition() {
  if (m_auditioning)
    StopAudition();
  else
    StartAudition();
}

// Renders the job to its output path and plays that file. It touches the timer, the button text
// and m_auditioning only on success, so a failed start leaves them as they were.
void CDmoEffectDlg::StartAudition() {
  BOOL started = FALSE;
  {
    // The inner block ends the wait cursor before a message box can appear.
    WaitCursor wait;
    COfflineProcessor processor;
    started = SUCCEEDED(processor.Render(m_effect.get(), &m_job, TRUE)) && g_app &&
              g_app->StartPreview(m_job.outputPath.c_str(), 1);
  }
  if (!started) {
    AfxMessageBox(kCommandFailed);
    return;
  }
  m_timer = SetTimer(kAuditionTimer, 100);
  SetDlgItemText(kAudition, Loaded(kStopText));
  m_auditioning = TRUE;
  // RenderAll would use the same effect and, without events, write the very file being played, so
  // OK stays off until the audition stops.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
}

// StopPreview returns only when playback has ended, so the file and the effect are free for the
// next render. OnTimer also calls this to reset the controls after a failed restart.
void CDmoEffectDlg::StopAudition() {
  if (g_app) g_app->StopPreview();
  KillTimer(kAuditionTimer);
  m_timer = 0;
  SetDlgItemText(kAudition, Loaded(kAuditionText));
  m_auditioning = FALSE;
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
}

void CDmoEffectDlg::OnTimer(UINT_PTR id) {
  if (id != kAuditionTimer) {
    CDialog::OnTimer(id);
    return;
  }
  // The audition repeats with the page's current settings until it is stopped.
  if (m_auditioning && g_app && !g_app->IsPreviewPlaying()) {
    // A failed start opens a message box, which lets timer messages through; with the timer gone
    // and the flag cleared they cannot start another render. A successful start sets both again.
    KillTimer(kAuditionTimer);
    m_auditioning = FALSE;
    StartAudition();
    // The button still reads as stop and OK is still off from the earlier round, so a failed
    // restart has to put them back.
    if (!m_auditioning) StopAudition();
  }
}

// Without events the job is rendered as it stands. Otherwise each event renders a copy of the job
// with its own source, range and output file, all through the same effect, and the first failure
// ends the run and passes its code to OnOK.
HRESULT CDmoEffectDlg::RenderAll() {
  WaitCursor wait;
  if (!m_events) {
    COfflineProcessor processor;
    // The dialog's own job reports the one message whatever went wrong.
    return FAILED(processor.Render(m_effect.get(), &m_job, FALSE)) ? E_FAIL : S_OK;
  }
  for (const DmoRenderEvent& e : *m_events) {
    DmoRenderJob job = m_job;
    job.sourcePath = e.sourcePath;
    job.startTime = e.startTime;
    job.endTime = e.endTime;
    job.outputPath = e.outputPath;
    COfflineProcessor processor;
    const HRESULT hr = processor.Render(m_effect.get(), &job, FALSE);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void CDmoEffectDlg::OnOK() {
  const HRESULT hr = RenderAll();
  if (SUCCEEDED(hr)) {
    CDialog::OnOK();
    return;
  }
  AfxMessageBox(hr == E_OUTOFMEMORY ? kOutOfMemory : kCommandFailed);
  // The event renders count as a whole: if one fails, the files already finished are deleted along
  // with the failed one, and the dialog ends as cancelled.
  if (m_events)
    for (const DmoRenderEvent& e : *m_events) DeleteFileA(e.outputPath.c_str());
  EndDialog(IDCANCEL);
}

// The order matters: stopping the audition still needs the controls, and the active page's window
// is a child of this one, so it is deactivated while the parent exists and before ReleasePages
// lets the page go.
void CDmoEffectDlg::OnDestroy() {
  if (m_auditioning) StopAudition();
  if (m_modeChanged && g_app) g_app->ToggleAudioMode(kAudioOnlyWhilePlaying);
  m_modeChanged = FALSE;
  if (m_current >= 0) {
    m_pages[static_cast<size_t>(m_current)].page->Show(SW_HIDE);
    m_pages[static_cast<size_t>(m_current)].page->Deactivate();
  }
  ReleasePages();
  CDialog::OnDestroy();
}

void CDmoEffectDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CEffectHeader::Paint(dc, client.Width());
}
