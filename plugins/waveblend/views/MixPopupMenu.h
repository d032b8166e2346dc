// The strip controls' context menus: the effect chooser of an insert slot (VST effects under
// their folders, the DMO effects, the system's own effects at the top) and the automation mode
// chooser. The menu keeps the entries it listed so the command chosen maps back to an effect.
#pragma once

#include <vector>

#include "platform/afx/ui/Menu.h"
#include "plugins/waveblend/model/PlugLookup.h"
#include "plugins/waveblend/views/PortList.h"

class CMenuDlgBar;

namespace zep::mixview {

inline constexpr UINT kCmdMenuFirst = 25000, kCmdEffectEdit = 25000, kCmdEffectRemove = 25001;
inline constexpr UINT kCmdVstFirst = 15000, kCmdDmoFirst = 17000, kCmdOwnFirst = 19000, kCmdSynthFirst = 21000,
                      kCmdSynthLast = 22999, kCmdSynthFolderFirst = 23000;
// The main page's menu that lists the installed instruments: its fourth top-level entry.
inline constexpr int kSynthMenuEntry = 3;

class CMixPopupMenu {
 public:
  // The effect chooser of a slot on a strip of `kind`; mono asks for effects of one channel in
  // and out. hasEffect enables Edit and Remove; the item named `current` is checked.
  void BuildEffectMenu(CMenu* menu, const mixer::CPlugLookup& plugs, int kind, bool mono, bool hasEffect,
                       const CString& current);
  // OFF, READ, TOUCH and LATCH, the strip's mode checked.
  static void BuildAutomationMenu(CMenu* menu, int mode);
  // Edit and Remove of a rack entry's instrument.
  static void BuildInstrumentMenu(CMenu* menu, bool canEdit);
  // The installed instruments under their folders (commands from kCmdSynthFirst) as the items
  // of the menu bar's fourth menu: each folder popup (numbered from kCmdSynthFolderFirst) and
  // each instrument at its path of positions there; what was registered before is taken out.
  void RegisterInstruments(CMenuDlgBar* bar, const mixer::CPlugLookup& plugs);
  // The effect a command of the last effect menu names, and the instrument of the last
  // instrument list.
  bool EffectOfCommand(UINT id, mixer::InsertEffectSpec* spec) const;
  bool SynthOfCommand(UINT id, mixer::InsertEffectSpec* spec) const;
  // The port menus over Ports(), which the caller fills first; each item's command is 25000 plus
  // its entry's place in the list (plus one after the output menu's leading "-----").
  // Input ports of a CH strip: single ports only with monoOnly; the one named `current` checked.
  void BuildInputPortMenu(CMenu* menu, bool monoOnly, const CString& current);
  // Output ports of a strip of kindMask (1: the MASTER, which takes pairs only and has no
  // "-----"); `mono` asks for single ports; the strip's port is checked, the MASTER's grayed.
  void BuildOutputPortMenu(CMenu* menu, int kindMask, bool mono, int outputPort);
  CPortList& Ports() { return m_ports; }
  // The entry at a place of the last port list, null when none.
  const CPortEntry* PortAt(int index) const { return m_ports.GetAt(index); }

 private:
  std::vector<mixer::CEffectEntry> m_vst, m_dmo, m_own, m_synths;
  std::vector<UINT> m_registered;
  CPortList m_ports;
};

}  // namespace zep::mixview
