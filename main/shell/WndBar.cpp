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
  const size_t slash = path.find_last_of('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}
}  // namespace

UINT WndBarCommandOf(const CPluginTable& entry, DWORD index) {
  const PluginInfo& info = entry.m_info;
  if (info.type & kTypeWindow) {
    if ((info.type & kTypeHidden) || (info.nativeType & kTypeHidden)) return 0;
    return (info.type & kTypeOpensWindow) ? 500 + index : 650 + index;
  }
  if ((info.type & (kTypeMidi | kTypeJob | kTypeAudioJob)) == (kTypeMidi | kTypeJob | kTypeAudioJob)) return 32960 + index;
  return 0;
}

BOOL CWndBar::Create(CFrameWnd* frame) {
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  if (!CreateEx(frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), IDW_WINDOW_BAR)) return FALSE;
  SetWindowText("Window Bar");
  BuildButtons(LoadArrangement());
  return TRUE;
}

std::vector<std::string> CWndBar::LoadArrangement() const {
  std::vector<std::string> saved;
  CWinApp* app = AfxGetApp();
  const int count = app ? static_cast<int>(app->GetProfileInt(kSection, "Num", 0)) : 0;
  for (int i = 0; i < count && i < 1000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    saved.push_back(app->GetProfileString(kSection, key, "").str());
  }
  std::vector<std::string> list;
  if (saved.empty()) {
    CPluginEnumrater* registry = Registry();
    for (POSITION p = registry ? registry->GetHeadPosition() : nullptr; p;) {
      const PluginInfo& info = registry->GetNext(p)->m_info;
      if (info.nativeType && !(info.type & kTypeHidden) && !(info.nativeType & kTypeHidden))
        list.push_back(info.clsid.str());
    }
    list.push_back(kWaveEditorClsid);
    return list;
  }
  DWORD index = 0;
  for (const std::string& s : saved)
    if (s.empty() || s == kWaveEditorClsid || FindEntry(s, &index)) list.push_back(s);
  return list;
}

void CWndBar::BuildButtons(const std::vector<std::string>& arrangement) {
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
  // Each button shows an icon: the bar draws a button's text only without one, centred in a
  // button of an icon's width, which leaves the middle letters of a long name.
  std::vector<HICON> icons;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i]) icons.push_back(ids[i] == ID_START_WAVE_EDITOR ? nullptr : CMainFrame::LoadPluginIcon(clsids[i].c_str(), true));
  SetIcons(icons);
  for (HICON icon : icons)
    if (icon) DestroyIcon(icon);
}

void CWndBar::ShowWaveEditorButton() {
  const std::string& editor = SelectedWaveEditor();
  const int at = m_hWnd ? CommandToIndex(ID_START_WAVE_EDITOR) : -1;
  if (editor.empty() || at < 0) return;
  m_tips[ID_START_WAVE_EDITOR] = WaveEditorName(editor);
  SetButtonText(at, m_tips[ID_START_WAVE_EDITOR].c_str());
  Invalidate();
}

void CWndBar::SetIcons(const std::vector<HICON>& icons) {
  constexpr int kSide = 16;
  constexpr COLORREF kClear = RGB(192, 192, 192);  // the strip's see-through colour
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
  dc.SelectObject(old);
  SetSizes(CSize(kSide + 7, kSide + 6), CSize(kSide, kSide));
  SetBitmap(static_cast<HBITMAP>(strip.GetSafeHandle()));
}

void CWndBar::SaveArrangement() const {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileString(kSection, nullptr, nullptr);
  const int count = GetCount();
  app->WriteProfileInt(kSection, "Num", count);
  int key = 0;
  for (int i = 0; i < count; ++i) {
    const UINT id = GetItemID(i);
    std::string text;
    if (id == ID_START_WAVE_EDITOR) {
      text = kWaveEditorClsid;
    } else if (id) {
      CPluginEnumrater* registry = Registry();
      DWORD index = 0;
      bool found = false;
      for (POSITION p = registry ? registry->GetHeadPosition() : nullptr; p && !found; ++index) {
        CPluginTable* entry = registry->GetNext(p);
        if (WndBarCommandOf(*entry, index) == id) {
          text = entry->GetClsid().str();
          found = true;
        }
      }
      if (!found) continue;  // names no plug-in: no key, the later buttons move up
    }
    char name[16];
    std::snprintf(name, sizeof name, "%d", key++);
    app->WriteProfileString(kSection, name, text.c_str());
  }
}
