/*
 * Fills the popup menus of the mixer strips' controls and turns a chosen command back into the
 * effect or instrument it stands for. The effect and instrument builders number their items from a
 * fixed base plus the entry's place in a vector filled in the same pass, so a command is valid
 * only until that list is built again. Effects and instruments hang under popups named after the
 * folders of their path, found by text or added on the way. Port commands index m_ports directly,
 * so the caller must fill it before building and leave it alone until the choice is handled.
 */
#include "plugins/waveblend/views/MixPopupMenu.h"

#include <string>

#include "framework/ui/MenuBar.h"
#include "plugins/waveblend/model/MixerTypes.h"

using namespace zep::mixer;

namespace zep::mixview {

namespace {

CString Text(UINT id, const char* fallback) {
  CString text;
  if (!text.LoadString(id)) text = fallback;
  return text;
}

// The popup of that text in menu, appended when there is none.
CMenu* FindOrAddPopup(CMenu* menu, const CString& text) {
  // An item of the same text without a submenu is passed over, so an effect named like a folder
  // does not take the folder's place.
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString name;
    menu->GetMenuString(static_cast<UINT>(i), name, MF_BYPOSITION);
    if (name == text)
      if (CMenu* sub = menu->GetSubMenu(i)) return sub;
  }
  CMenu popup;
  // On failure the caller gets its own menu back and the entry lands one level higher;
  // RegisterInstruments recognises this by comparing the pointers.
  if (!popup.CreatePopupMenu()) return menu;
  // Detached, because the local CMenu would otherwise destroy on return the popup that now belongs
  // to menu.
  const HMENU handle = popup.Detach();
  menu->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(handle), text);
  return CMenu::FromHandle(handle);
}

// The folder names of a path's directory part, at most `limit` of them.
std::vector<std::string> Folders(const std::string& path, size_t limit) {
  std::vector<std::string> out;
  std::string name;
  // Only what precedes the last separator counts: "Fx\Delay\echo.dll" gives Fx and Delay, a bare
  // "echo.dll" gives nothing.
  const size_t end = path.find_last_of("\\/");
  if (end == std::string::npos) return out;
  for (size_t i = 0; i < end && out.size() < limit; ++i) {
    if (path[i] == '\\' || path[i] == '/') {
      if (!name.empty()) out.push_back(name);
      name.clear();
    } else {
      name += path[i];
    }
  }
  // The loop ends before the last separator, so the innermost folder is still waiting in name.
  if (!name.empty() && out.size() < limit) out.push_back(name);
  return out;
}

// Mono strips of CH, BUS and SYNTH take effects of one channel in and out; every other strip
// takes stereo ones only.
bool Fits(const CEffectEntry& e, int kind, bool mono) {
  const bool monoKinds = kind == kCh || kind == kBus || kind == kSynth;
  // Flag 1 is needed on a mono strip and flag 2 on a stereo one, so an entry with flags 3 is
  // listed on both.
  if (monoKinds) return (e.flags & (mono ? 1 : 2)) != 0;
  return !mono && (e.flags & 2);
}

// An entry under its folders (up to `depth` of them) below top.
void AddUnderFolders(CMenu* top, const CEffectEntry& e, UINT id, size_t depth, bool checked) {
  CMenu* at = top;
  for (const std::string& folder : Folders(e.path, depth)) at = FindOrAddPopup(at, CString(folder.c_str()));
  at->AppendMenu(MF_STRING | (checked ? MF_CHECKED : 0), id, e.name.c_str());
}

}  // namespace

void CMixPopupMenu::BuildEffectMenu(CMenu* menu, const CPlugLookup& plugs, int kind, bool mono, bool hasEffect,
                                    const CString& current) {
  // Emptied together, because EffectOfCommand finds an entry by its place here. Each id is taken
  // from the list's size before the entry is added, so skipped entries leave no gap between id and
  // place.
  m_vst.clear();
  m_dmo.clear();
  m_own.clear();
  const UINT grayed = hasEffect ? 0 : MF_GRAYED;
  menu->AppendMenu(MF_STRING | grayed, kCmdEffectEdit, Text(32929, "Edit..."));
  menu->AppendMenu(MF_STRING | grayed, kCmdEffectRemove, Text(32930, "Remove"));
  menu->AppendMenu(MF_SEPARATOR);
  CMenu* vst = FindOrAddPopup(menu, Text(32932, "VST"));
  CMenu* dmo = FindOrAddPopup(menu, Text(32931, "DMO"));
  auto add = [&](CMenu* top, const CEffectEntry& e, UINT id, size_t depth) {
    AddUnderFolders(top, e, id, depth, current == e.name.c_str());
  };
  for (const CEffectEntry& e : plugs.BuildEffectList(PLUGSCAN_VST_EFFECT)) {
    if (e.id != PLUGSCAN_VST_EFFECT || !Fits(e, kind, mono)) continue;
    add(vst, e, kCmdVstFirst + static_cast<UINT>(m_vst.size()), 8);
    m_vst.push_back(e);
  }
  for (const CEffectEntry& e : plugs.BuildEffectList(PLUGSCAN_DMO)) {
    if (!Fits(e, kind, mono)) continue;
    if (e.flags & 0x10) {
      add(menu, e, kCmdOwnFirst + static_cast<UINT>(m_own.size()), 0);
      m_own.push_back(e);
    } else {
      add(dmo, e, kCmdDmoFirst + static_cast<UINT>(m_dmo.size()), 5);
      m_dmo.push_back(e);
    }
  }
}

void CMixPopupMenu::BuildAutomationMenu(CMenu* menu, int mode) {
  static const struct {
    UINT text;
    const char* fallback;
  } kModes[] = {{32925, "OFF"}, {32926, "READ"}, {32928, "TOUCH"}, {32927, "LATCH"}};
  // The offset from kCmdMenuFirst is the mode itself: TOUCH is 2 and LATCH 3, although their
  // string ids run the other way.
  for (UINT i = 0; i < 4; ++i)
    menu->AppendMenu(MF_STRING | (static_cast<int>(i) == mode ? MF_CHECKED : 0), kCmdMenuFirst + i,
                     Text(kModes[i].text, kModes[i].fallback));
}

void CMixPopupMenu::BuildInputPortMenu(CMenu* menu, bool monoOnly, const CString& current) {
  for (int i = 0; i < m_ports.GetCount(); ++i) {
    const CPortEntry* e = m_ports.GetAt(i);
    if (monoOnly && !(e->flags & kPortSingle)) continue;
    menu->AppendMenu(MF_STRING | (e->available ? 0 : MF_GRAYED) | (e->name == current ? MF_CHECKED : 0),
                     kCmdMenuFirst + static_cast<UINT>(i), e->name);
  }
}

void CMixPopupMenu::BuildOutputPortMenu(CMenu* menu, int kindMask, bool mono, int outputPort) {
  // The menu stays empty here, and the view then shows none because it checks the item count.
  if (m_ports.GetCount() == 0 || !(kindMask & 0x37)) return;
  const bool master = kindMask == 1, pairsOnly = !(kindMask & 0x36);
  const UINT first = master ? kCmdMenuFirst : kCmdMenuFirst + 1;
  if (!master) menu->AppendMenu(MF_STRING, kCmdMenuFirst, Text(32933, "-----"));
  for (int i = 0; i < m_ports.GetCount(); ++i) {
    const CPortEntry* e = m_ports.GetAt(i);
    const DWORD wanted = pairsOnly ? kPortPair : mono ? kPortSingle : kPortPair;
    if (!(e->flags & wanted)) continue;
    const bool grayed = ((e->flags & kPortMaster) && !master) || !e->available;
    bool checked = false;
    // A stereo strip may hold either half of a pair, so the low bit is cleared before comparing:
    // port 5 checks the pair that starts at 4. The test for a negative port keeps "no port" out of
    // that sum.
    if (e->available) {
      if (master) checked = (e->flags & kPortPair) && e->port == outputPort;
      else if (!(e->flags & kPortMaster))
        checked = mono ? (e->flags & kPortSingle) && e->port == outputPort
                       : (e->flags & kPortPair) && outputPort >= 0 && e->port == (outputPort & ~1);
    }
    menu->AppendMenu(MF_STRING | (grayed ? MF_GRAYED : 0) | (checked ? MF_CHECKED : 0), first + static_cast<UINT>(i),
                     e->name);
  }
}

void CMixPopupMenu::BuildInstrumentMenu(CMenu* menu, bool canEdit) {
  menu->AppendMenu(MF_STRING | (canEdit ? 0 : MF_GRAYED), kCmdEffectEdit, Text(32929, "Edit..."));
  menu->AppendMenu(MF_STRING, kCmdEffectRemove, Text(32930, "Remove"));
}

void CMixPopupMenu::RegisterInstruments(CMenuDlgBar* bar, const CPlugLookup& plugs) {
  if (!bar) return;
  // The folder numbers start again below, so popups left in the bar would share their ids with the
  // new ones.
  for (UINT id : m_registered) bar->RemoveInsertedItem(id);
  m_registered.clear();
  m_synths.clear();
  // Laid out in a menu of its own, as the effect menus' VST popup is: the bar gets every popup
  // and instrument added there with the positions that lead to it.
  CMenu layout;
  if (!layout.CreatePopupMenu()) return;
  UINT folderId = kCmdSynthFolderFirst;
  for (const CEffectEntry& e : plugs.BuildEffectList(PLUGSCAN_VST_INSTRUMENT)) {
    // The limit keeps instrument ids from running into the folder ids, which begin right after
    // kCmdSynthLast.
    if (e.id != PLUGSCAN_VST_INSTRUMENT || kCmdSynthFirst + m_synths.size() > kCmdSynthLast) continue;
    std::vector<int> path{kSynthMenuEntry};
    CMenu* at = &layout;
    for (const std::string& folder : Folders(e.path, 21)) {
      const CString name(folder.c_str());
      const int before = at->GetMenuItemCount();
      CMenu* sub = FindOrAddPopup(at, name);
      if (sub == at) break;
      int position = 0;
      while (position < at->GetMenuItemCount() && at->GetSubMenu(position) != sub) ++position;
      path.push_back(position);
      // A count that grew means the folder is new, and only then does the bar get a popup; a known
      // folder just adds its position to the path.
      if (at->GetMenuItemCount() > before) {
        bar->InsertItem(path.data(), static_cast<int>(path.size()), folderId, name);
        m_registered.push_back(folderId++);
      }
      at = sub;
    }
    const UINT id = kCmdSynthFirst + static_cast<UINT>(m_synths.size());
    at->AppendMenu(MF_STRING, id, e.name.c_str());
    // Positions count folders and instruments alike: the second item in a folder that is itself
    // the first entry has the path 3, 0, 1.
    path.push_back(at->GetMenuItemCount() - 1);
    bar->InsertItem(path.data(), static_cast<int>(path.size()), id, e.name.c_str());
    m_registered.push_back(id);
    m_synths.push_back(e);
  }
  layout.DestroyMenu();
}

bool CMixPopupMenu::SynthOfCommand(UINT id, InsertEffectSpec* spec) const {
  if (id < kCmdSynthFirst || id >= kCmdSynthFirst + m_synths.size()) return false;
  const CEffectEntry& e = m_synths[id - kCmdSynthFirst];
  if (spec) *spec = {e.id, e.index};
  return true;
}

bool CMixPopupMenu::EffectOfCommand(UINT id, InsertEffectSpec* spec) const {
  const std::vector<CEffectEntry>* list = nullptr;
  UINT first = 0;
  // The bounds follow the lists' present lengths: with three VST effects listed, 15002 is the last
  // VST id and 15003 finds no list.
  if (id >= kCmdVstFirst && id < kCmdVstFirst + m_vst.size()) list = &m_vst, first = kCmdVstFirst;
  else if (id >= kCmdDmoFirst && id < kCmdDmoFirst + m_dmo.size()) list = &m_dmo, first = kCmdDmoFirst;
  else if (id >= kCmdOwnFirst && id < kCmdOwnFirst + m_own.size()) list = &m_own, first = kCmdOwnFirst;
  if (!list) return false;
  const CEffectEntry& e = (*list)[id - first];
  if (spec) *spec = {e.id, e.index};
  return true;
}

}  // namespace zep::mixview
