// The A/D preset page's view: the groups of the device's A/D preset table under the stored
// event's first-level key, then the presets of the chosen group; the choice is stored as an
// event of kind 8 (first-level key, group, preset).
#pragma once

#include "framework/ui/ExtentListBox.h"
#include "plugins/entrybank/pages/PageBase.h"

namespace entrybank {

inline constexpr UINT kADPresetDialog = 1005, kADCaption1 = 2008, kADList1 = 2032;

class CADPresetView : public CUIView {
  DECLARE_DYNCREATE(CADPresetView)
 public:
  CADPresetView() : CUIView(kADPresetDialog, true) {}
  void OnInitialUpdate() override;
  // An A/D preset change notice shows the stored choice again.
  void OnUpdate(CView*, LPARAM hint, CObject*) override;

  CExtentListBox m_lists[3];

 protected:
  afx_msg void OnChoose(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // List i from the stored event's keys; enabled when it has items.
  void Fill(int i);
  // Selects the item of the value; with none chosen, the first.
  void SelectValue(int i, int value, bool firstOtherwise);
  int SelectedValue(int i) const;
};

extern const PageKind kADPresetPage;

}  // namespace entrybank
