// The views of system exclusive data: every value a message's parameter takes, the one it
// carries marked, the one picked written back; and the letters a display message carries.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/ListBox.h"
#include "plugins/entrybank/pages/PageBase.h"

namespace entrybank {

inline constexpr UINT kSysexDataDialog = 1004, kSysexDataList = 2035, kLetterDialog = 1007, kLetterEdit = 2004;

class CSysexDataView : public CUIView {
  DECLARE_DYNCREATE(CSysexDataView)
 public:
  CSysexDataView() : CUIView(kSysexDataDialog, true) {}
  ~CSysexDataView() override;
  void OnInitialUpdate() override;
  // A system exclusive change notice marks the value the stored message carries.
  void OnUpdate(CView*, LPARAM hint, CObject*) override;

  CListBox m_list;

 protected:
  afx_msg void OnPick();
  DECLARE_MESSAGE_MAP()

 private:
  tagMPEVENT m_event{};  // the view's copy of the stored message; its data is the view's
  MPOBJECTID m_id{};
  BYTE m_gmLevel = 0;
};

class CLetterDataView : public CUIView {
  DECLARE_DYNCREATE(CLetterDataView)
 public:
  CLetterDataView() : CUIView(kLetterDialog, false) {}
  ~CLetterDataView() override;
  void OnInitialUpdate() override;
  // How many letters the message may carry from its start offset on.
  int Limit() const { return m_start < 32 ? 32 - m_start : 0; }

  CEdit m_edit;

 protected:
  afx_msg void OnTextChange();
  DECLARE_MESSAGE_MAP()

 private:
  tagMPEVENT m_event{};
  int m_start = 0;
  bool m_ready = false;
};

extern const PageKind kSysexDataPage, kLetterPage;

}  // namespace entrybank
