/*
 * Hosts the COM property pages of an audio effect in a frame window, together with a bar for
 * presets and for switching the effect on or off. CDmoFrame::Open first has the view create the
 * pages, then builds the window, bar and view, and finally shows page 0, which also sets the
 * frame's size. An edit in a page comes back through the site's OnStatusChange, which applies it
 * to the effect. Preset commands go through the preset library, after which the active page is
 * reloaded and the menu refilled. At most one page is active, tracked by m_active, and a page must
 * be hidden before another is shown.
 */
#include "plugins/waveblend/effects/DmoEditor.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/dmo/MediaObject.h"
#include "platform/win32/CodePage.h"
#include "plugins/waveblend/views/NameEntryDlg.h"

namespace zep::mixfx {

namespace {
constexpr UINT kPresetMenu = 27057, kStrPresetAdd = 32958;
}  // namespace

namespace {

// Takes ownership of a string that a COM call allocated: it is copied, then freed with
// CoTaskMemFree, so the caller must not touch the pointer again. Null gives an empty string.
std::string Take(LPOLESTR text) {
  if (!text) return {};
  std::u16string wide;
  for (const OLECHAR* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(*c));
  CoTaskMemFree(text);
  return zep::FromUtf16(wide);
}

}  // namespace

// ---- The page site ----

STDMETHODIMP CDmoView::Site::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
    *ppv = static_cast<IPropertyPageSite*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CDmoView::Site::OnStatusChange(DWORD flags) {
  // A change in the page reaches the effect at once.
  if ((flags & (PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE)) && m_view->m_active >= 0) {
    // m_active is -1 while ShowPage activates a page after Hide, so status calls made during that
    // start-up never get here.
    IPropertyPage* page = m_view->m_pages[static_cast<size_t>(m_view->m_active)].page;
    if (page->IsPageDirty() == S_OK) page->Apply();
  }
  return S_OK;
}

STDMETHODIMP CDmoView::Site::GetLocaleID(LCID* locale) {
  if (!locale) return E_POINTER;
  *locale = AfxGetUILanguage();
  return S_OK;
}

// ---- CDmoView ----

BEGIN_MESSAGE_MAP(CDmoView, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDmoView::~CDmoView() { ReleasePages(); }

// All or nothing: if one page fails, those already built are released too and the result is FALSE.
// Pages from an earlier call are dropped first. An effect that offers no pages also gives FALSE.
BOOL CDmoView::CreatePages(IMixInsert* effect) {
  ReleasePages();
  if (!effect) return FALSE;
  ISpecifyPropertyPages* specify = nullptr;
  IUnknown* object = nullptr;
  if (FAILED(effect->GetEffect(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) || !specify) return FALSE;
  // Zeroed so that the CoTaskMemFree below receives null, which it accepts, if GetPages fails
  // without filling it in.
  CAUUID ids{};
  HRESULT hr = specify->GetPages(&ids);
  specify->Release();
  if (SUCCEEDED(hr)) hr = effect->GetEffect(IID_IMediaObject, reinterpret_cast<void**>(&object));
  for (ULONG i = 0; SUCCEEDED(hr) && object && i < ids.cElems; ++i) {
    Page p;
    hr = CoCreateInstance(ids.pElems[i], nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IPropertyPage,
                          reinterpret_cast<void**>(&p.page));
    if (FAILED(hr) || !p.page) {
      // Creation can report success and still yield no page; setting hr makes the check after the
      // loop treat that as a failure.
      hr = E_FAIL;
      break;
    }
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    IUnknown* objects[] = {object};
    if (FAILED(hr = p.page->SetPageSite(&m_site)) || FAILED(hr = p.page->SetObjects(1, objects)) ||
        FAILED(hr = p.page->GetPageInfo(&info))) {
      // This page is not in m_pages yet, so ReleasePages would miss it and it has to be detached
      // and released here.
      p.page->SetObjects(0, nullptr);
      p.page->SetPageSite(nullptr);
      p.page->Release();
      break;
    }
    p.size = CSize(info.size.cx, info.size.cy);
    p.title = Take(info.pszTitle);
    // The help strings are not used, but the caller of GetPageInfo owns them, so they still have
    // to be freed.
    Take(info.pszDocString);
    Take(info.pszHelpFile);
    // From here m_pages owns the page reference, and ReleasePages gives it back.
    m_pages.push_back(p);
  }
  CoTaskMemFree(ids.pElems);
  if (object) object->Release();
  if (FAILED(hr) || m_pages.empty()) {
    ReleasePages();
    return FALSE;
  }
  return TRUE;
}

void CDmoView::ReleasePages() {
  // The active page has to be deactivated while it still has its objects and site. A repeated call
  // finds no active page and an empty list, so it does nothing.
  Hide();
  for (Page& p : m_pages) {
    p.page->SetObjects(0, nullptr);
    p.page->SetPageSite(nullptr);
    p.page->Release();
  }
  m_pages.clear();
}

void CDmoView::Hide() {
  if (m_active < 0 || m_active >= PageCount()) return;
  IPropertyPage* page = m_pages[static_cast<size_t>(m_active)].page;
  page->Show(SW_HIDE);
  page->Deactivate();
  m_active = -1;
}

// Does not hide a page that is already showing; callers run Hide first. With resize, the tabs, the
// view and the frame are fitted to the page; without it, the page goes back into the area used
// last time.
BOOL CDmoView::ShowPage(int index, BOOL resize) {
  if (index < 0 || index >= PageCount()) return FALSE;
  Page& p = m_pages[static_cast<size_t>(index)];
  CRect rect;
  if (resize) {
    // Tabs only for two or more pages.
    if (!m_tabs.GetSafeHwnd()) m_tabs.Create(WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 10, 10), this, kTabsId);
    if (PageCount() > 1) {
      if (m_tabs.GetItemCount() == 0)
        for (int i = 0; i < PageCount(); ++i) m_tabs.InsertItem(i, m_pages[static_cast<size_t>(i)].title.c_str());
      CRect item;
      m_tabs.GetItemRect(0, &item);
      // Example: tab items 20 high give a tab height of 30. A 300 x 200 page then lies at top 30
      // and bottom 230, in a view 300 wide and 230 high.
      m_tabHeight = item.Height() + 10;
      m_tabs.MoveWindow(0, 0, std::max(p.size.cx, 10), m_tabHeight);
      m_tabs.ShowWindow(SW_SHOW);
    } else {
      m_tabHeight = 0;
      m_tabs.ShowWindow(SW_HIDE);
    }
    rect = CRect(0, m_tabHeight, p.size.cx, m_tabHeight + p.size.cy);
    MoveWindow(0, m_top, p.size.cx, m_tabHeight + p.size.cy);
  } else {
    rect = CRect(CPoint(0, m_tabHeight), m_pageRect.Size());
  }
  if (FAILED(p.page->Activate(GetSafeHwnd(), &rect, FALSE)) || FAILED(p.page->Show(SW_SHOWNORMAL))) {
    p.page->Deactivate();
    m_pageRect.SetRectEmpty();
    return FALSE;
  }
  // Set only after activation succeeded, so a page that failed to open is never treated as active
  // by Hide or OnStatusChange.
  m_active = index;
  m_pageRect = rect;
  if (resize) {
    if (CWnd* frame = GetParent()) {
      CRect outer, inner;
      frame->GetWindowRect(&outer);
      frame->GetClientRect(&inner);
      // Outer minus inner size is what the borders and caption take up. Adding it makes the client
      // area exactly hold the bar, the tabs and the page.
      frame->SetWindowPos(nullptr, 0, 0, outer.Width() - inner.Width() + p.size.cx,
                          outer.Height() - inner.Height() + m_top + m_tabHeight + p.size.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
  }
  return TRUE;
}

void CDmoView::Reload() {
  // Hide resets m_active to -1, so the index has to be kept for showing the same page again.
  const int shown = m_active;
  if (shown < 0) return;
  Hide();
  ShowPage(shown, FALSE);
}

BOOL CDmoView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTabsId && hdr->code == TCN_SELCHANGE) {
    // TCN_SELCHANGE arrives after the tab control has switched, so this is already the new tab,
    // while m_active still names the old page.
    const int chosen = m_tabs.GetCurSel();
    Hide();
    if (auto* frame = dynamic_cast<CDmoFrame*>(GetParent()); frame && PageCount() > 1 && chosen >= 0)
      frame->SetPageTitle(PageTitle(chosen));
    ShowPage(chosen, TRUE);
    if (result) *result = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CDmoView::OnDestroy() {
  // Runs while the view's window still exists, because the active page's window is a child of it.
  ReleasePages();
  CWnd::OnDestroy();
}

// ---- CDmoFrame ----

BEGIN_MESSAGE_MAP(CDmoFrame, CFrameWnd)
  ON_WM_GETMINMAXINFO()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_COMMAND_RANGE(CDmoFrame::kCmdPresetAdd, CDmoFrame::kCmdPresetLast, &CDmoFrame::OnPreset)
  ON_MESSAGE(zep::mixer::kNoticeStateChanged, &CDmoFrame::OnStateChanged)
END_MESSAGE_MAP()

CDmoFrame::CDmoFrame(IMixInsert* effect, const std::string& title, HWND owner, const std::string& presetFile)
    : m_effect(effect), m_presets(presetFile), m_title(title), m_owner(owner) {
  // This reference is held until the destructor releases it.
  if (m_effect) m_effect->AddRef();
}

void CDmoFrame::FillPresetMenu() {
  if (!m_menu.GetSafeHmenu()) {
    ShowName();
    return;
  }
  // The order of m_presetNames defines the command ids: the third name (index 2) gets
  // kCmdPresetFirst + 2, and PresetOfCommand maps it back. Names that would pass kCmdPresetLast
  // get no menu item.
  m_presets.List(m_effect, &m_presetNames);
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  CString add;
  if (!add.LoadString(kStrPresetAdd)) add = "Add...";
  popup->AppendMenu(MF_STRING, kCmdPresetAdd, add);
  popup->AppendMenu(MF_SEPARATOR);
  for (size_t i = 0; i < m_presetNames.size() && kCmdPresetFirst + i <= kCmdPresetLast; ++i)
    popup->AppendMenu(MF_STRING | (m_presetNames[i] == m_current ? MF_CHECKED : 0), kCmdPresetFirst + static_cast<UINT>(i),
                      m_presetNames[i].c_str());
  ShowName();
}

// The field holds one name: the current preset's, else the effect's own.
void CDmoFrame::ShowName() {
  if (!m_bar.GetSafeHwnd()) return;
  // Cuts a suffix starting with " [", so "Echo [Strip 2]" becomes "Echo". Without one, find
  // returns npos and the whole title is kept.
  std::string title = m_title.substr(0, m_title.find(" ["));
  const CString name = m_current.empty() ? CString(title.c_str()) : CString(m_current.c_str());
  m_bar.Selector().SetNames({name});
  m_bar.Selector().SelectIndex(0);
}

void CDmoFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  // WM_SIZE can arrive during window creation, before the bar exists.
  if (m_bar.GetSafeHwnd()) m_bar.MoveWindow(0, 0, cx, mixview::CEffectBar::kHeight);
}

void CDmoFrame::ShowOnOff() {
  BOOL on = FALSE;
  if (m_effect && m_bar.GetSafeHwnd() && SUCCEEDED(m_effect->GetEnable(&on))) m_bar.Panel().SetOn(on != FALSE);
}

// The effect was switched elsewhere (its strip's button, automation, a remote control).
LRESULT CDmoFrame::OnStateChanged(WPARAM, LPARAM) {
  ShowOnOff();
  return 0;
}

BOOL CDmoFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  if (!n || n->idFrom != mixview::kPanelId) return CFrameWnd::OnNotify(wParam, lParam, result);
  *result = 0;
  if (n->code == static_cast<UINT>(NM_RETURN)) {
    // The name typed becomes the effect's current one (the preset menu checks it when it is one).
    const CString typed = m_bar.Selector().CurrentText();
    // An empty entry changes nothing, and the refill below puts the current name back in the
    // field.
    if (!typed.IsEmpty()) SetCurrent(static_cast<LPCTSTR>(typed));
    FillPresetMenu();
  } else if (n->code == static_cast<UINT>(NM_CLICK)) {
    const auto* click = reinterpret_cast<const mixview::CEffectBarNotify*>(lParam);
    if (click->which == 2) {
      if (setOn) setOn(click->state != 0);
      else if (m_effect) m_effect->SetEnable(click->state != 0);
      // Reads the state back from the effect, so the button shows what really took hold rather
      // than what was clicked.
      ShowOnOff();
    } else if (CMenu* popup = m_menu.GetSubMenu(0)) {
      m_bar.SetFocus();
      const CRect r = m_bar.GetListButtonRect();
      // TPM_RETURNCMD returns the chosen id instead of sending a command message, hence the direct
      // call to OnPreset. Zero means nothing was chosen.
      const UINT chosen = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
      if (chosen) OnPreset(chosen);
    }
  }
  return TRUE;
}

bool CDmoFrame::PresetOfCommand(UINT id, std::string* name) const {
  // The lower bound is tested first because the subtraction is unsigned and would wrap for smaller
  // ids.
  if (id < kCmdPresetFirst || id - kCmdPresetFirst >= m_presetNames.size()) return false;
  if (name) *name = m_presetNames[id - kCmdPresetFirst];
  return true;
}

void CDmoFrame::ChoosePreset(const std::string& name) {
  // A preset that does not load leaves the current name as it was.
  if (m_presets.Load(m_effect, name)) SetCurrent(name);
  if (m_view.GetSafeHwnd()) m_view.Reload();
  FillPresetMenu();
}

void CDmoFrame::ApplyNameEdits(const std::vector<CDmoPresetLibrary::Edit>& edits) {
  const std::string written = m_presets.Save(m_effect, edits);
  // An empty result from Save leaves the current name unchanged.
  if (!written.empty()) SetCurrent(written);
  FillPresetMenu();
}

void CDmoFrame::SetCurrent(const std::string& name) {
  // Every change of name after Open goes through here, so that setProgramName, when set, hears of
  // it.
  m_current = name;
  if (setProgramName) setProgramName(name);
}

void CDmoFrame::OnPreset(UINT id) {
  std::string name;
  if (PresetOfCommand(id, &name)) {
    ChoosePreset(name);
    return;
  }
  if (id != kCmdPresetAdd) return;
  zep::mixview::CNameEntryDlg dialog(this);
  dialog.Setup(m_presetNames, kPresetNameLength, kPresetForbidden, {});
  if (dialog.DoModal() != IDOK) return;
  std::vector<CDmoPresetLibrary::Edit> edits;
  for (const auto& r : dialog.GetResults()) edits.push_back({r.remove, r.name});
  ApplyNameEdits(edits);
}

void CDmoFrame::OnDestroy() {
  CFrameWnd::OnDestroy();
  m_menu.DestroyMenu();
}

CDmoFrame::~CDmoFrame() {
  if (m_effect) m_effect->Release();
}

BOOL CDmoFrame::Open() {
  // Pages come before the window, so an effect without usable pages fails before anything appears
  // on screen. If a step after Create fails, FALSE is returned with the window still in place.
  if (!m_effect || !m_view.CreatePages(m_effect)) return FALSE;
  if (getProgramName) m_current = getProgramName();
  if (!Create(nullptr, m_title.c_str(), WS_OVERLAPPEDWINDOW, CRect(100, 100, 400, 300),
              m_owner ? CWnd::FromHandle(m_owner) : nullptr))
    return FALSE;
  mixview::SetEditorIcon(this, mixview::kIconDmoEditor);
  CRect client;
  GetClientRect(&client);
  if (!m_bar.Create(this, std::max(1, client.Width())))
    return FALSE;
  BOOL on = FALSE;
  if (SUCCEEDED(m_effect->GetEnable(&on))) m_bar.Panel().SetOn(on != FALSE);
  // Must precede ShowPage, which uses this offset both to place the view and to work out the
  // frame's height. The 10 x 10 size given below lasts only until then.
  m_view.SetTop(mixview::CEffectBar::kHeight);
  if (!m_view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                       CRect(0, mixview::CEffectBar::kHeight, 10, mixview::CEffectBar::kHeight + 10), this, 1))
    return FALSE;
  // The preset menu opens from the bar's list button.
  if (!m_presets.Path().empty()) m_menu.LoadMenu(kPresetMenu);
  FillPresetMenu();
  ShowName();
  if (m_view.PageCount() > 1) SetPageTitle(m_view.PageTitle(0));
  if (!m_view.ShowPage(0, TRUE)) return FALSE;
  // Shown once whole, at its page's size.
  ShowWindow(SW_SHOWNORMAL);
  UpdateWindow();
  return TRUE;
}

void CDmoFrame::Discard() {
  if (GetSafeHwnd()) DestroyWindow();  // the frame deletes itself once its window is gone
  else delete this;
}

void CDmoFrame::SetPageTitle(const std::string& page) {
  // "Echo" with page "Tone" gives "Echo : Tone"; an empty title stays empty.
  SetWindowText(m_title.empty() ? m_title.c_str() : (m_title + " : " + page).c_str());
}

void CDmoFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  // Written after the base call so that it overrides the default minimum, which could keep
  // ShowPage from shrinking the frame to a narrow page.
  info->ptMinTrackSize = POINT{100, 100};
}

}  // namespace zep::mixfx
