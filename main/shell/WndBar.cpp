/*
 * Builds a customizable toolbar from a list of class texts and turns the bar back into such a list
 * for the profile. Create loads the list and BuildButtons makes the buttons, tips, icons and the
 * offers for the Customize dialog from it. Command ids are derived from a plug-in's position in
 * the registry, so they hold for the running program only, and the saved form is the class text.
 * While the Customize dialog runs, OnChildNotify answers its questions from m_known and m_tips,
 * and a change there goes through ApplyChange, which saves the bar and builds it anew.
 * BuildButtons needs the toolbar window to exist, so CreateEx comes first.
 */
#include "main/shell/WndBar.h"

#include <algorithm>
#include <cstdio>

#include "main/host/PluginEnumrater.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"

namespace {
constexpr char kSection[] = "WndBar";
constexpr DWORD kTypeMidi = 0x01, kTypeWindow = 0x02, kTypeHidden = 0x04, kTypeOpensWindow = 0x10, kTypeAudioJob = 0x20,
                kTypeJob = 0x400;

CPluginEnumrater* Registry() {
  CBrevanoApp* app = GetBrevanoApp();
  return app ? app->GetPluginList() : nullptr;
}

// The registered plug-in of a class text and its index, or null.
CPluginTable* FindEntry(const std::string& clsid, DWORD* index) {
  // The index counts registry positions from 0 and is what WndBarCommandOf expects. It is written
  // only on a match, and class texts are compared without regard to case.
  CPluginEnumrater* list = Registry();
  DWORD i = 0;
  for (POSITION p = list ? list->GetHeadPosition() : nullptr; p; ++i) {
    CPluginTable* entry = list->GetNext(p);
    if (entry->GetClsid().CompareNoCase(clsid.c_str()) == 0) {
      *index = i;
      return entry;
    }
  }
  return nullptr;
}

const std::string& SelectedWaveEditor() {
  // The result is a reference, so the cases without an editor need a string that outlives the
  // call. An index outside the list, negative ones included, counts as no editor chosen.
  static const std::string none;
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return none;
  const ProfileSettings& p = app->Profile();
  return p.selectedWaveEditor >= 0 && p.selectedWaveEditor < static_cast<int>(p.waveEditors.size())
             ? p.waveEditors[static_cast<size_t>(p.selectedWaveEditor)]
             : none;
}

// The button shows the program's file name.
std::string WaveEditorName(const std::string& path) {
  // Without a slash the whole text is the name; "/opt/tools/edit" gives "edit".
  const size_t slash = path.find_last_of('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}
}  // namespace

// A window plug-in gets 500 or 650 plus its index, any other gets 32960 plus its index if the
// MIDI, job and audio job bits are all set. At index 3 a type of 0x12 gives 503, 0x02 gives 653
// and 0x421 gives 32963. ClassOfButton reverses this by trying the registry's entries, so both
// must use the same index.
UINT WndBarCommandOf(const CPluginTable& entry, DWORD index) {
  const PluginInfo& info = entry.m_info;
  if (info.type & kTypeWindow) {
    if ((info.type & kTypeHidden) || (info.nativeType & kTypeHidden)) return 0;
    return (info.type & kTypeOpensWindow) ? 500 + index : 650 + index;
  }
  if ((info.type & (kTypeMidi | kTypeJob | kTypeAudioJob)) == (kTypeMidi | kTypeJob | kTypeAudioJob)) return 32960 + index;
  return 0;
}

// Takes the plug-ins in registry order and puts the wave editor last. The list may name entries
// that get no button, since BuildButtons drops those without a command and the editor when none is
// chosen.
std::vector<std::string> CWndBar::DefaultArrangement() {
  std::vector<std::string> list;
  CPluginEnumrater* registry = Registry();
  for (POSITION p = registry ? registry->GetHeadPosition() : nullptr; p;) {
    const PluginInfo& info = registry->GetNext(p)->m_info;
    if (info.nativeType && !(info.type & kTypeHidden) && !(info.nativeType & kTypeHidden)) list.push_back(info.clsid.str());
  }
  list.push_back(kWaveEditorClsid);
  return list;
}

BEGIN_MESSAGE_MAP(CWndBar, CMainToolBar)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CWndBar::Create(CFrameWnd* frame) {
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  if (!CreateEx(frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), IDW_WINDOW_BAR)) return FALSE;
  SetWindowText("Window Bar");
  // This extended style draws the separate arrow for the button to which BuildButtons gives
  // TBBS_DROPDOWN.
  SetExtendedStyle(GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);
  BuildButtons(LoadArrangement());
  return TRUE;
}

std::vector<std::string> CWndBar::LoadArrangement() const {
  std::vector<std::string> saved;
  CWinApp* app = AfxGetApp();
  const int count = app ? static_cast<int>(app->GetProfileInt(kSection, "Num", 0)) : 0;
  // The limit of 1000 bounds the loop whatever number the profile holds, and keeps the key within
  // its buffer.
  for (int i = 0; i < count && i < 1000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    saved.push_back(app->GetProfileString(kSection, key, "").str());
  }
  // The default stands in only when nothing was saved. A saved list whose classes are all unknown
  // gives an empty list, not the default.
  if (saved.empty()) return DefaultArrangement();
  std::vector<std::string> list;
  DWORD index = 0;
  // Empty texts are separators and the wave editor has its own class text, so neither is looked up
  // in the registry.
  for (const std::string& s : saved)
    if (s.empty() || s == kWaveEditorClsid || FindEntry(s, &index)) list.push_back(s);
  return list;
}

// ids, texts and clsids run in parallel, one element for each button or separator. The class text
// is pushed first and popped again when the entry is dropped, because the icons are later looked
// up in clsids by the index of ids. With no editor chosen, a list of plug-in, separator and wave
// editor leaves two elements in each.
void CWndBar::BuildButtons(const std::vector<std::string>& arrangement) {
  // During the build m_tips also records which commands are on the bar; the offers further down
  // are whatever is not yet in it, so stale tips would suppress offers.
  m_tips.clear();
  std::vector<UINT> ids;
  std::vector<std::string> texts, clsids;
  for (const std::string& s : arrangement) {
    clsids.push_back(s);
    if (s.empty()) {
      ids.push_back(0);
      texts.emplace_back();
      continue;
    }
    if (s == kWaveEditorClsid) {
      // The editor's button is dropped while no editor is chosen. ShowWaveEditorButton offers it
      // again once there is one.
      const std::string& editor = SelectedWaveEditor();
      if (editor.empty()) {
        clsids.pop_back();
        continue;
      }
      ids.push_back(ID_START_WAVE_EDITOR);
      texts.push_back(WaveEditorName(editor));
      m_tips[ID_START_WAVE_EDITOR] = texts.back();
      continue;
    }
    DWORD index = 0;
    CPluginTable* entry = FindEntry(s, &index);
    const UINT id = entry ? WndBarCommandOf(*entry, index) : 0;
    if (!id) {
      clsids.pop_back();
      continue;
    }
    ids.push_back(id);
    texts.push_back(entry->GetName().str());
    m_tips[id] = texts.back();
  }
  SetButtons(ids.data(), static_cast<int>(ids.size()));
  for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    if (!texts[i].empty()) SetButtonText(i, texts[i].c_str());
  // The last button with a command carries the arrow that opens the Customize dialog.
  for (int i = static_cast<int>(ids.size()) - 1; i >= 0; --i)
    if (ids[static_cast<size_t>(i)]) {
      SetButtonStyle(i, GetButtonStyle(i) | TBBS_DROPDOWN);
      break;
    }
  m_known.clear();
  // The placed buttons are read back from the bar, separators included, so that m_known starts in
  // bar order with the image numbers the bar assigned. The offered buttons have to come after
  // them.
  for (int i = 0; i < GetCount(); ++i) {
    UINT id = 0, style = 0;
    int image = 0;
    GetButtonInfo(i, id, style, image);
    TBBUTTON b;
    b.idCommand = static_cast<int>(id);
    b.iBitmap = image;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = static_cast<BYTE>(style & (TBBS_SEPARATOR | TBBS_DROPDOWN));
    m_known.push_back(b);
  }
  // Offered, not placed: the other plug-ins with a button, and the wave editor when one is set.
  CPluginEnumrater* registry = Registry();
  DWORD index = 0;
  for (POSITION p = registry ? registry->GetHeadPosition() : nullptr; p; ++index) {
    CPluginTable* entry = registry->GetNext(p);
    const UINT id = WndBarCommandOf(*entry, index);
    if (id && !m_tips.count(id)) Offer(id, entry->GetName().str());
  }
  if (!m_tips.count(ID_START_WAVE_EDITOR) && !SelectedWaveEditor().empty())
    Offer(ID_START_WAVE_EDITOR, WaveEditorName(SelectedWaveEditor()));
  // Each button shows an icon: the bar draws a button's text only without one, centred in a
  // button of an icon's width, which leaves the middle letters of a long name.
  std::vector<HICON> icons;
  // Separators get no icon, as they take no place in the image strip. The wave editor's null makes
  // SetIcons draw the small window.
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i]) icons.push_back(ids[i] == ID_START_WAVE_EDITOR ? nullptr : CMainFrame::LoadPluginIcon(clsids[i].c_str(), true));
  SetIcons(icons);
  // SetIcons has drawn the icons into its strip by now, so the handles are no longer needed.
  for (HICON icon : icons)
    if (icon) DestroyIcon(icon);
}

// The text goes into m_tips because the Customize dialog's request for a button's name is answered
// from there. The image number -1 means none yet; the button gets its icon when ApplyChange
// rebuilds the bar.
void CWndBar::Offer(UINT id, const std::string& text) {
  TBBUTTON b;
  b.idCommand = static_cast<int>(id);
  b.iBitmap = -1;
  b.fsState = TBSTATE_ENABLED;
  m_known.push_back(b);
  m_tips[id] = text;
}

void CWndBar::ShowWaveEditorButton() {
  const std::string& editor = SelectedWaveEditor();
  if (editor.empty() || !m_hWnd) return;
  const auto known = std::find_if(m_known.begin(), m_known.end(),
                                  [](const TBBUTTON& b) { return b.idCommand == static_cast<int>(ID_START_WAVE_EDITOR); });
  // The first wave editor chosen is offered in the Customize dialog from now on.
  if (known == m_known.end()) {
    Offer(ID_START_WAVE_EDITOR, WaveEditorName(editor));
    return;
  }
  // The editor is already known, so its name changes for the dialog in any case. The bar is
  // touched only if the button is on it; CommandToIndex gives a negative index when it is merely
  // offered.
  m_tips[ID_START_WAVE_EDITOR] = WaveEditorName(editor);
  const int at = CommandToIndex(ID_START_WAVE_EDITOR);
  if (at < 0) return;
  SetButtonText(at, m_tips[ID_START_WAVE_EDITOR].c_str());
  Invalidate();
}

void CWndBar::SetIcons(const std::vector<HICON>& icons) {
  constexpr int kSide = 16;
  constexpr COLORREF kClear = RGB(192, 192, 192);  // the strip's see-through colour
  // Three icons make a strip 48 pixels wide with the third at x = 32. An empty list still gets one
  // cell, so the bitmap never has zero width.
  const int width = kSide * std::max<int>(1, static_cast<int>(icons.size()));
  CClientDC screen(nullptr);
  CDC dc;
  CBitmap strip;
  if (!dc.CreateCompatibleDC(&screen) || !strip.CreateCompatibleBitmap(&screen, width, kSide)) return;
  CBitmap* old = dc.SelectObject(&strip);
  dc.FillSolidRect(0, 0, width, kSide, kClear);
  for (size_t i = 0; i < icons.size(); ++i) {
    const int x = static_cast<int>(i) * kSide;
    if (icons[i]) {
      dc.DrawIcon(x, 0, icons[i]);
      continue;
    }
    // A plug-in without an icon of its own: a small window.
    dc.FillSolidRect(x + 1, 2, 14, 12, RGB(255, 255, 255));
    dc.FillSolidRect(x + 1, 2, 14, 3, RGB(0, 0, 128));
    dc.Draw3dRect(x + 1, 2, 14, 12, RGB(64, 64, 64), RGB(64, 64, 64));
  }
  // The strip has to leave the drawing context before the toolbar uses it, as a bitmap can be
  // selected into just one context at a time.
  dc.SelectObject(old);
  // A toolbar button must be at least 7 pixels wider and 6 higher than its image, hence 23 by 22
  // for an image of 16 by 16.
  SetSizes(CSize(kSide + 7, kSide + 6), CSize(kSide, kSide));
  SetBitmap(static_cast<HBITMAP>(strip.GetSafeHandle()));
}

// The class text a button of the bar stands for; false for a command no plug-in has.
static bool ClassOfButton(UINT id, std::string* text) {
  text->clear();
  // A separator succeeds with an empty text, so callers must go by the return value and not by the
  // text to recognise an unknown command.
  if (!id) return true;  // a separator
  if (id == ID_START_WAVE_EDITOR) {
    *text = kWaveEditorClsid;
    return true;
  }
  CPluginEnumrater* registry = Registry();
  DWORD index = 0;
  for (POSITION p = registry ? registry->GetHeadPosition() : nullptr; p; ++index) {
    CPluginTable* entry = registry->GetNext(p);
    if (WndBarCommandOf(*entry, index) == id) {
      *text = entry->GetClsid().str();
      return true;
    }
  }
  return false;
}

std::vector<std::string> CWndBar::CurrentArrangement() const {
  std::vector<std::string> list;
  std::string text;
  for (int i = 0; i < GetCount(); ++i)
    if (ClassOfButton(GetItemID(i), &text)) list.push_back(text);
  return list;
}

void CWndBar::SaveArrangement() const {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // A null key deletes the whole section. Without this, a shorter arrangement would leave the
  // higher numbered keys of the previous one behind.
  app->WriteProfileString(kSection, nullptr, nullptr);
  app->WriteProfileInt(kSection, "Num", GetCount());
  // A button that names no plug-in gets no key: the later buttons move up.
  const std::vector<std::string> list = CurrentArrangement();
  for (size_t key = 0; key < list.size(); ++key)
    app->WriteProfileString(kSection, std::to_string(key).c_str(), list[key].c_str());
}

CString CWndBar::GetToolTipText(int index) const {
  // Separators have the id 0, which is never entered in m_tips, so they show no tip. Longer names
  // are cut to 79 characters.
  const auto tip = m_tips.find(GetItemID(index));
  return tip == m_tips.end() ? CString() : CString(tip->second.substr(0, 79).c_str());
}

// A button just placed from the dialog's offers has no image, and moved buttons change the order
// of the strip; rebuilding puts both right. The new layout comes last because the bar's width may
// have changed.
void CWndBar::ApplyChange() {
  SaveArrangement();
  // Built again from what the bar holds, so that every button shows its own icon.
  BuildButtons(CurrentArrangement());
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

BOOL CWndBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY || !lParam) return CMainToolBar::OnChildNotify(message, wParam, lParam, result);
  auto* nm = reinterpret_cast<NMTOOLBAR*>(lParam);
  LRESULT answer = 0;
  switch (nm->hdr.code) {
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
      // The dialog needs TRUE here, otherwise it will not open or will not let a button be
      // removed.
      answer = TRUE;
      break;
    case TBN_GETBUTTONINFO:
      // The dialog asks for the items 0, 1, 2 and so on until the answer is FALSE. Leaving answer
      // at 0 past the end of m_known is what ends its list.
      if (nm->iItem < 0 || nm->iItem >= static_cast<int>(m_known.size())) break;
      nm->tbButton = m_known[static_cast<size_t>(nm->iItem)];
      if (nm->pszText && nm->cchText > 0) {
        const auto tip = m_tips.find(static_cast<UINT>(nm->tbButton.idCommand));
        const std::string text = tip == m_tips.end() ? std::string() : tip->second;
        // One place is kept for the terminating null: with cchText 10 at most 9 characters are
        // copied.
        const size_t n = std::min(text.size(), static_cast<size_t>(nm->cchText - 1));
        text.copy(nm->pszText, n);
        nm->pszText[n] = 0;
      }
      answer = TRUE;
      break;
    case TBN_RESET:
      // The default has to be on the bar first, since ApplyChange saves whatever the bar holds.
      BuildButtons(DefaultArrangement());
      ApplyChange();
      break;
    case TBN_TOOLBARCHANGE:
      ApplyChange();
      break;
    default:
      return CMainToolBar::OnChildNotify(message, wParam, lParam, result);
  }
  // Reached for the notifications handled here; everything else has gone to the base class with
  // its own result.
  if (result) *result = answer;
  return TRUE;
}

void CWndBar::Customize() {
  // Separators do not count as placed, their id being 0.
  const auto placed = [this] {
    for (int i = 0; i < GetCount(); ++i)
      if (GetItemID(i)) return true;
    return false;
  };
  // With nothing offered the bar could never hold a button: the dialog opens once.
  do {
    CToolBar::Customize();
  } while (m_hWnd && !placed() && !m_known.empty());
}

void CWndBar::OnContextMenu(CWnd*, CPoint) { Customize(); }
