// The system exclusive template page's view: the device's prepared messages as a tree of named
// templates ("Native" from its preset file and SysexTemplate.ini, "ZV" from its parameter table,
// the universal messages of its GM level); a picked template and every digit overtyped in its
// byte entry go at once into the stored event.
#pragma once

#include <string>

#include "platform/afx/ui/TreeCtrl.h"
#include "plugins/entrybank/data/SysexTemplates.h"
#include "plugins/entrybank/pages/PageBase.h"
#include "plugins/entrybank/pages/TemplateEdit.h"

namespace entrybank {

inline constexpr UINT kTemplateDialog = 1003, kTemplateTree = 2027, kTemplateEdit = 2004;

class CSysexView : public CUIView {
  DECLARE_DYNCREATE(CSysexView)
 public:
  CSysexView() : CUIView(kTemplateDialog, false) {}
  void OnInitialUpdate() override;
  void OnUpdate(CView*, LPARAM, CObject*) override {}  // change notices are not followed
  // The text's bytes (blanks removed, read as hexadecimal text) stored as a system exclusive
  // event; nothing without a link.
  void StoreText(const std::string& text);

  CTreeCtrl m_tree;
  CTemplateEdit m_edit;

 protected:
  afx_msg void OnSelChanged(NMHDR*, LRESULT* result);
  afx_msg void OnEditChange();
  DECLARE_MESSAGE_MAP()

 private:
  void Insert(const CTemplateItem& item, HTREEITEM parent);

  TemplateList m_roots;
};

extern const PageKind kSysexTemplatePage;

}  // namespace entrybank
