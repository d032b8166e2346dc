// The percussion map of one staff: the setting dialog with its table of the 128 drum notes
// (name, head, group) and its table of the 26 groups (primary note, position, stave, stem),
// loaded from and saved to percussion set files (.slp, a private profile); and the small
// dialog that picks another note of a group for the selected percussion notes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "plugins/staff/dialogs/ParamBox.h"
#include "plugins/staff/dialogs/PercPickers.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace zep::staff {
inline constexpr UINT IDD_PERC_SETTING = 24425, IDD_PERC_NOTE_CHANGE = 1038;
inline constexpr UINT IDC_PERC_NOTES_PLACE = 24427, IDC_PERC_OPEN = 24428, IDC_PERC_SAVE = 24429,
                      IDC_PERC_GROUPS_PLACE = 1071, IDC_PERC_NOTES_LABEL = 1104, IDC_PERC_GROUPS_LABEL = 1105,
                      IDC_PERC_GRID = 100, IDC_CHANGE_GROUPS = 1097, IDC_CHANGE_NOTES = 1099;
inline constexpr UINT IDS_PERC_FILE_ERROR = 59470;
inline constexpr int kNoPercGroup = 26;
}  // namespace zep::staff

// The group name of an index ("--" for 26 and above).
LPCTSTR PercGroupName(int group);

// One group's and one note's fields as a percussion set file holds them.
struct PercGroupFields {
  int primary = 255, position = 15, stave = 0, stem = 0;
};
struct PercNoteFields {
  CString name;
  int head = 0, group = zep::staff::kNoPercGroup;
};

// Writes the 128 "DRUM SET" keys, then the 26 "DRUM GROUPE" keys; other keys of the file stay.
BOOL WritePercussionSet(LPCTSTR path, const PercNoteFields* notes, const PercGroupFields* groups);
// Reads the groups, then the notes, each handed on clamped as it is read; FALSE at the first
// value that is missing, empty or short of fields (what was handed on stays).
BOOL ReadPercussionSet(LPCTSTR path, const std::function<void(int, const PercGroupFields&)>& group,
                       const std::function<void(int, const PercNoteFields&)>& note);

class CPercSettingDlg;

// The note table: number, name (text edit), head (menu of glyphs), group (menu of names).
class CPercNoteGrid : public CParamBox {
 public:
  void FillMenu(CMenu* menu, int column, int row, CPbCell* cell, int reserved) override;
  void FillCombo(CComboBox* combo, int column, int row, CPbCell* cell, int reserved) override;
  void ApplyEdit(int column, int row) override;
  void DrawCell(CDC* dc, const CRect& rect, CPbCell* cell, int column, int row) override;
  CPbComboEdit* CreateComboEditor() override { return new CGlyphCombo; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A head (column 2) or group (column 3) picked from the cell's menu: the group's member
  // lists change at once, the note's own bytes on OK.
  void ChooseFromMenu(int column, int row, int id);

  CPercSettingDlg* m_dialog = nullptr;
  CObList* m_groups = nullptr;
  CObList* m_notes = nullptr;

 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The group table: name, primary note (drop-down of members), position (staff picker), stave
// and stem (drop-downs "Up", "Down").
class CPercGroupGrid : public CParamBox {
 public:
  void FillCombo(CComboBox* combo, int column, int row, CPbCell* cell, int reserved) override;
  void ApplyEdit(int column, int row) override;
  void DrawCell(CDC* dc, const CRect& rect, CPbCell* cell, int column, int row) override;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) override;
  // The text a cell shows for its value.
  CString CellText(int column, int row) const;

  CObList* m_groups = nullptr;
  CObList* m_notes = nullptr;

 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CPercSettingDlg : public CDialog {
 public:
  explicit CPercSettingDlg(CWnd* parent = nullptr);
  ~CPercSettingDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Loads a percussion set file into the tables and the lists; FALSE (told) at a format error.
  BOOL LoadFile(LPCTSTR path);
  // Writes the tables' current cells.
  BOOL SaveFile(LPCTSTR path);

  CObList* m_groups = nullptr;  // 26 CStaffPercGroup
  CObList* m_notes = nullptr;   // 128 CStaffPercNote
  CPercNoteGrid* m_noteGrid = nullptr;
  CPercGroupGrid* m_groupGrid = nullptr;

 protected:
  afx_msg void OnOpen();
  afx_msg void OnSave();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FillNoteRow(int n);
  void FillGroupRow(int g);
  // The lists as they came in: Cancel gives them back, names and members included.
  std::vector<std::unique_ptr<CStaffPercGroup>> m_savedGroups;
  std::vector<std::unique_ptr<CStaffPercNote>> m_savedNotes;
};

class CPercNoteChangeDlg : public CDialog {
 public:
  explicit CPercNoteChangeDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CObList* m_groups = nullptr;
  CObList* m_notes = nullptr;
  int m_nGroup = 0;
  int m_nNote = -1;  // in: the current note; out: the chosen one, -1 for none

 protected:
  afx_msg void OnGroupChange();
  DECLARE_MESSAGE_MAP()

 private:
  void FillNotes();
};
