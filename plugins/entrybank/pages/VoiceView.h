// The voice page's view: every voice the current device offers as one tree (its user voice and
// preset files, its Patch.ini, its voice tables with the selected range databases, the built-in
// GM tables); the
// voice picked is stored as a program change with bank select.
#pragma once

#include "platform/afx/ui/TreeCtrl.h"
#include "plugins/entrybank/data/VoiceItems.h"
#include "plugins/entrybank/pages/PageBase.h"

namespace entrybank {

inline constexpr UINT kVoiceDialog = 1001, kVoiceTree = 2027;

class CVoiceView : public CUIView {
  DECLARE_DYNCREATE(CVoiceView)
 public:
  CVoiceView() : CUIView(kVoiceDialog, true) {}
  void OnInitialUpdate() override;
  // A voice change notice selects the stored voice again.
  void OnUpdate(CView*, LPARAM hint, CObject*) override;

  CTreeCtrl m_tree;

 protected:
  afx_msg void OnSelChanged(NMHDR*, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  // Inserts the item and its children below `parent`; `scratch` holds the path's address so
  // far. Selects a childless item whose address is the stored event's.
  void Insert(const CVoiceItem& item, HTREEITEM parent, const BYTE* scratch, const BYTE* stored);
  // The first item, depth first, whose path's address is the record's.
  HTREEITEM Find(HTREEITEM from, const BYTE* scratch, const BYTE* record);
  void SelectQuietly(HTREEITEM item);
  // The item's branch opened down to it and scrolled into sight.
  void Reveal(HTREEITEM item);

  VoiceItemList m_roots;
  bool m_quiet = false;  // selections of the view's own, not the user's
};

extern const PageKind kVoicePage;

}  // namespace entrybank
