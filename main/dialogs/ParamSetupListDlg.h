// CParamSetupListDlg (dialog 177 "Parameter Setup List"): the user deletes stored names and
// enters one new name; the dialog only collects what was done, in order, for its caller.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

struct NameListAction {
  int remove = 0;  // 1: delete the set of this name; 0: store the current settings under it
  CString name;
};

class CParamSetupListDlg : public CDialog {
 public:
  static constexpr UINT IDD = 177;
  static constexpr UINT kNameEdit = 1024, kNameList = 1003, kDelete = 1056;
  static constexpr UINT kNameExists = 3048, kNameRefused = 3049;

  explicit CParamSetupListDlg(CWnd* parent = nullptr);
  // Before DoModal: the stored names (not owned; may be null), the longest name, the characters
  // a name must not hold.
  void SetList(const CStringList* names, int lengthLimit, LPCTSTR forbidden);
  // After IDOK: what the user did, in order.
  const CList<NameListAction, const NameListAction&>& GetActions() const { return m_actions; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  void Refuse(UINT message);

  const CStringList* m_names = nullptr;
  int m_lengthLimit = 32;
  CString m_forbidden;
  CList<NameListAction, const NameListAction&> m_actions;
};

ZEP_PUBLIC_END(zep_dialogs)
