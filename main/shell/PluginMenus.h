// The main frame's plug-in menus: the "&VST" submenu of the scanner's VST plug-ins in the
// folders they lie in, the effect menu of the installed effects, and the numbered plug-in
// windows of the Window menu.
#pragma once

#include <string>
#include <vector>

#include "interfaces/PlugScan.h"
#include "platform/afx/ui/Menu.h"

inline constexpr UINT ID_VST_FIRST = 33466, ID_VST_LAST = 33766;
inline constexpr UINT ID_EFFECT_FIRST = 33121, ID_EFFECT_LAST = 33321;
inline constexpr UINT ID_PLUGIN_WINDOW_FIRST = 32830, ID_PLUGIN_WINDOW_OTHERS = 32839;
inline constexpr UINT ID_SONG_FRAME_FIRST = 32820;
inline constexpr UINT IDS_DMO_MENU = 3017;

class CVstMenuBuilder {
 public:
  CVstMenuBuilder(IPlugScan* scanner, CMenu* menu) : m_scanner(scanner), m_menu(menu) {}
  // Inserts the submenu at the top of the menu; nothing without a scanner or its VST count.
  // Commands stop at the last VST command: later plug-ins get no item.
  BOOL Build();

 private:
  IPlugScan* m_scanner;
  CMenu* m_menu;
};

struct EffectEntry {
  std::string name;
  DWORD flags = 0;
};
// Fills the Effect menu: effects with a negative flags word directly, the others in a "&DMO"
// popup at its top, then the "&VST" submenu at the very top.
void FillEffectMenu(CMenu* menu, const std::vector<EffectEntry>& effects, IPlugScan* scanner);

// Puts the numbered items of a song's plug-in windows into the Window menu before the song
// frames (item 32820): "&1 title" ... nine of them, then "Others..." when more remain, and a
// separator after them. Earlier items and their separator go first.
void RebuildPluginWindowItems(CMenu* window, const std::vector<std::string>& titles);
