/*
 * Builds the plug-in parts of the main menus, giving each item a command id equal to a fixed first
 * id plus its position in the source list. FillEffectMenu empties its menu, sorts the effects into
 * two groups and ends by running CVstMenuBuilder, which collects the scanner's plug-ins in a
 * folder tree and then turns that tree into nested popups. RebuildPluginWindowItems works
 * separately on the Window menu and can be called again, since it removes its earlier items first.
 */
#include "main/shell/PluginMenus.h"

#include <map>
#include <memory>

#include "main/shell/BrevanoApp.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/String.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
// A folder (index -1) or a plug-in of the VST tree.
struct VstNode {
  int index = -1;
  std::string text;
  std::map<std::string, std::unique_ptr<VstNode>> children;
};

// Walks one path part per call, creating folders as needed. "Dyn\Comp.dll" gives a folder "Dyn"
// with a leaf keyed "Comp.dll" that shows the plug-in's name. Siblings are therefore sorted by
// path part and not by the name shown, and a repeated path overwrites the earlier leaf.
void InsertPath(VstNode& folder, const std::string& path, int index, const std::string& name) {
  const size_t slash = path.find('\\');
  if (slash == std::string::npos) {
    auto& leaf = folder.children[path];
    if (!leaf) leaf = std::make_unique<VstNode>();
    leaf->index = index;
    leaf->text = name;
    return;
  }
  const std::string head = path.substr(0, slash);
  auto& child = folder.children[head];
  if (!child) {
    child = std::make_unique<VstNode>();
    child->text = head;
  }
  InsertPath(*child, path.substr(slash + 1), index, name);
}

void AppendTree(CMenu* menu, const VstNode& folder) {
  for (const auto& [key, node] : folder.children) {
    if (node->index >= 0) {
      menu->AppendMenu(MF_STRING, ID_VST_FIRST + node->index, node->text.c_str());
      continue;
    }
    CMenu popup;
    popup.CreatePopupMenu();
    AppendTree(&popup, *node);
    // Detach hands the popup to the parent menu; otherwise the local CMenu would destroy it on
    // leaving the loop body.
    menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), node->text.c_str());
  }
}

// Takes over a string allocated by the scanner and frees it; null gives an empty string.
std::string TakeTaskString(WCHAR* text) {
  std::string s = text ? zep::FromUtf16(reinterpret_cast<const char16_t*>(text)) : std::string();
  CoTaskMemFree(text);
  return s;
}
}  // namespace

BOOL CVstMenuBuilder::Build() {
  LONG count = 0;
  if (!m_scanner || !m_menu || FAILED(m_scanner->GetCount(PLUGSCAN_VST_EFFECT, &count))) return FALSE;
  CMenu popup;
  popup.CreatePopupMenu();
  VstNode tree;
  const LONG last = static_cast<LONG>(ID_VST_LAST - ID_VST_FIRST);
  for (LONG i = 0; i < count && i <= last; ++i) {
    tagAUDIOPLUGINFO info{};
    if (FAILED(m_scanner->GetPlugInfo(PLUGSCAN_VST_EFFECT, i, &info, PLUGINFO_NAME | PLUGINFO_PATH))) continue;
    // Both strings are taken before the entry is checked, so skipped plug-ins do not leak them.
    const std::string name = TakeTaskString(info.name);
    const std::string path = TakeTaskString(info.vst.path);
    if (info.kind != PLUGSCAN_VST_EFFECT || !(info.flags & 0x09)) continue;
    // The id follows the scanner's index, so a skipped plug-in leaves a gap: without index 1 the
    // ids run 33466, 33468. Plug-ins outside a folder come first, as the tree is appended after
    // the loop.
    if (path.find('\\') == std::string::npos) popup.AppendMenu(MF_STRING, ID_VST_FIRST + i, name.c_str());
    else InsertPath(tree, path, static_cast<int>(i), name);
  }
  AppendTree(&popup, tree);
  const bool japanese = (AfxGetUILanguage() & 0x3FF) == 0x11;
  m_menu->InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()),
                     japanese ? "VST(&V)" : "&VST");
  return TRUE;
}

void FillEffectMenu(CMenu* menu, const std::vector<EffectEntry>& effects, IPlugScan* scanner) {
  if (!menu) return;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  CMenu dmo;
  dmo.CreatePopupMenu();
  for (size_t n = 0; n < effects.size() && ID_EFFECT_FIRST + n <= ID_EFFECT_LAST; ++n) {
    const UINT id = static_cast<UINT>(ID_EFFECT_FIRST + n);
    // A negative value means the top bit of the flags word is set. Ids count through both groups,
    // so an id minus ID_EFFECT_FIRST is the index in effects.
    if (static_cast<LONG>(effects[n].flags) < 0) menu->AppendMenu(MF_STRING, id, effects[n].name.c_str());
    else dmo.AppendMenu(MF_STRING, id, effects[n].name.c_str());
  }
  if (dmo.GetMenuItemCount() > 0) {
    CString title;
    title.LoadString(IDS_DMO_MENU);
    menu->InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(dmo.Detach()),
                     title.IsEmpty() ? "&DMO" : static_cast<LPCTSTR>(title));
  } else {
    dmo.DestroyMenu();
  }
  // Inserted last at position 0, which puts it above the DMO popup.
  CVstMenuBuilder(scanner, menu).Build();
}

void RebuildPluginWindowItems(CMenu* window, const std::vector<std::string>& titles) {
  if (!window) return;
  // The earlier list and the separator that followed it.
  for (int i = window->GetMenuItemCount() - 1; i >= 0; --i) {
    const UINT id = window->GetMenuItemID(i);
    if (id >= ID_PLUGIN_WINDOW_FIRST && id <= ID_PLUGIN_WINDOW_OTHERS) {
      window->DeleteMenu(i, MF_BYPOSITION);
      if (i < window->GetMenuItemCount() && window->GetMenuItemID(i) == 0 &&
          (i == 0 || window->GetMenuItemID(i - 1) < ID_PLUGIN_WINDOW_FIRST || window->GetMenuItemID(i - 1) > ID_PLUGIN_WINDOW_OTHERS))
        window->DeleteMenu(i, MF_BYPOSITION);
    }
  }
  int before = -1;
  for (int i = 0; i < window->GetMenuItemCount(); ++i)
    if (window->GetMenuItemID(i) == ID_SONG_FRAME_FIRST) before = i;
  // Checked after the clean-up, so an empty list just removes the old items.
  if (titles.empty()) return;
  int at = before < 0 ? window->GetMenuItemCount() : before;
  auto insert = [&](UINT flags, UINT id, const char* text) {
    if (before < 0) window->AppendMenu(flags, id, text);
    else window->InsertMenu(at, MF_BYPOSITION | flags, id, text);
    ++at;
  };
  for (size_t n = 0; n < titles.size(); ++n) {
    // The tenth title would get id 32839, which is ID_PLUGIN_WINDOW_OTHERS, so one item stands for
    // it and all later ones.
    if (n == 9) {
      CString others;
      others.LoadString(IDS_OTHERS);
      insert(MF_STRING, ID_PLUGIN_WINDOW_OTHERS, others.IsEmpty() ? "Others..." : static_cast<LPCTSTR>(others));
      break;
    }
    std::string title = titles[n];
    title.erase(0, title.find_first_not_of(" \t"));
    CString text;
    text.Format("&%d %s", static_cast<int>(n + 1), title.c_str());
    insert(MF_STRING, static_cast<UINT>(ID_PLUGIN_WINDOW_FIRST + n), text);
  }
  insert(MF_SEPARATOR, 0, nullptr);
}
