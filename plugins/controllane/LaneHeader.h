// The header of a control-section row: the lane's name with the button that opens the lane-kind
// menu, the current value with two step buttons, the lane's second value (note filter,
// quantize step, note number, NRPN LSB) with its own pair, and the value scale. The kind menu
// lists the fixed kinds, the 128 controllers in two four-column submenus and, from the
// data-entry database of the track's voice set, controller names and the RPN and NRPN
// parameters, whose definitions the header keeps for the lane factory.
#pragma once

#include <vector>

#include "framework/ui/TimeEdit.h"
#include "interfaces/Database.h"
#include "plugins/controllane/LaneWnd.h"
#include "plugins/controllane/RepeatBtn.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"

class CCtrlVw;
class CLaneSlot;

// A kind of the menu: its name and id (task memory, as GetKindList hands them out).
struct LaneKindEntry {
  WCHAR* name;
  int id;
};

class CLaneHeader : public CWnd {
 public:
  CLaneHeader() = default;
  ~CLaneHeader() override;

  BOOL Create(CCtrlVw* view, CLaneSlot* slot, int width, int height, int kind);
  BOOL SelectKind(int kind);
  void UpdateRanges();
  void SetValue(int value);
  BOOL GetRpnDefinition(int n, LaneParamDef* out) const;
  BOOL GetNrpnDefinition(int n, LaneParamDef* out) const;
  // Every command of the kind menu, depth first: count pairs of task-memory texts and ids.
  HRESULT GetKindList(int* count, LaneKindEntry** list);
  // Opens the kind menu at a client point and gives the row the chosen kind.
  void TrackKindMenu(int x, int y);
  // The kind menu built afresh; FALSE when it cannot be.
  BOOL BuildKindMenu(CMenu* menu);
  void AddDatabaseKinds(CMenu* menu);
  void OnSpin(UINT id);
  void BeginEdit(int mode);
  // The text the edit ended with applied (mode 1 the value, 2 the second value).
  void ApplyEdit(int mode, const CString& text);
  CLaneWnd* Lane() const;
  // The second-value label of a fixed kind, empty for the others.
  static const char* SubValueLabel(int kind);
  // The tooltip text of tool 1 (name), 2 (value) or 3 (second value), cut to 79 characters.
  CString ToolText(int tool) const;
  // The header's pictures over an area of its client: the face, the second value's display when
  // the lane has one, the panel colour below the face. The step buttons show it when unpressed.
  void DrawFace(CDC* dc, const CRect& area);

  int m_kind = 129;
  CLaneSlot* m_slot = nullptr;
  CCtrlVw* m_view = nullptr;
  int m_value = 0, m_valueMin = 0, m_valueMax = 0;
  int m_subMin = 0, m_subMax = 0, m_subValue = 0;
  CString m_name;
  CFont m_font;
  CFontEdit m_edit;
  int m_editMode = 0;
  std::vector<LaneParamDef> m_rpnDefinitions, m_nrpnDefinitions;
  CRepeatBtn m_buttons[4];
  // The face, the second value's display and the kind button pressed, loaded at creation.
  CBitmap m_facePicture, m_subPicture, m_kindPressedPicture;
  // Tools 1, 2 and 3 on the name, value and second-value boxes; their texts come from ToolText.
  CToolTipCtrl m_toolTip;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnEditKillFocus();
  DECLARE_MESSAGE_MAP()
};
