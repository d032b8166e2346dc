// The Window bar: one button per window plug-in (and the wave editor), each sending the command
// of the plug-in's menu item, in the arrangement kept in the profile section "WndBar" ("Num" and
// the plug-ins' class texts by position, empty for a separator).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "main/shell/MainToolBar.h"

class CPluginTable;

inline constexpr UINT IDW_WINDOW_BAR = 122, ID_START_WAVE_EDITOR = 33110;
inline constexpr char kWaveEditorClsid[] = "{93F0B7D4-4538-4300-85A0-9690EE56D80A}";

// The command a registry entry's button sends, 0 for none.
UINT WndBarCommandOf(const CPluginTable& entry, DWORD index);

class CWndBar : public CMainToolBar {
 public:
  BOOL Create(CFrameWnd* frame);
  // The entries (class texts, "" a separator) the bar shows: the profile's, else the default
  // arrangement; unknown classes are dropped.
  std::vector<std::string> LoadArrangement() const;
  void BuildButtons(const std::vector<std::string>& arrangement);
  // After another wave editor was chosen: its button, on the bar or offered, names the new one;
  // one offered for the first time when none was chosen before.
  void ShowWaveEditorButton();
  // Writes the bar's buttons to the profile.
  void SaveArrangement() const;
  // The class texts of the bar's buttons in order ("" a separator).
  std::vector<std::string> CurrentArrangement() const;
  const std::map<UINT, std::string>& Tips() const { return m_tips; }
  // Every button the bar knows: those on it in bar order, then the ones offered in the
  // Customize dialog.
  const std::vector<TBBUTTON>& KnownButtons() const { return m_known; }
  // The Customize Toolbar dialog, again until the bar holds a button with a command (as long
  // as any is offered).
  void Customize();
  CString GetToolTipText(int index) const override;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The registry's plug-ins with a button, and the wave editor, as the bar first shows them.
  static std::vector<std::string> DefaultArrangement();
  // Rebuilds from what the bar now holds, keeps it in the profile and lays the frame out.
  void ApplyChange();
  // The buttons' image strip: one icon a button in bar order, a drawn window for a null one.
  void SetIcons(const std::vector<HICON>& icons);
  // A button offered in the Customize dialog, not placed.
  void Offer(UINT id, const std::string& text);
  std::map<UINT, std::string> m_tips;
  std::vector<TBBUTTON> m_known;
};
