// The controller page's view: one of the current device's controllers (control change, RPN or
// NRPN from its device ini) and the data value typed for it.
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "plugins/entrybank/pages/PageBase.h"

namespace entrybank {

inline constexpr UINT kControllerDialog = 1002, kControllerList = 2028, kDataMsbEdit = 2004, kDataLsbEdit = 2005,
                      kDataMsbSpin = 2006, kDataLsbSpin = 2007;

class CControllerView : public CUIView {
  DECLARE_DYNCREATE(CControllerView)
 public:
  CControllerView() : CUIView(kControllerDialog, true) {}
  void OnInitialUpdate() override;
  void OnUpdate(CView*, LPARAM, CObject*) override {}  // change notices are not followed

  CComboBox m_list;
  CEdit m_msb, m_lsb;
  CSpinButtonCtrl m_msbSpin, m_lsbSpin;

 protected:
  afx_msg void OnChooseController();
  afx_msg void OnMsbChange() { OnValue(true); }
  afx_msg void OnLsbChange() { OnValue(false); }
  void OnValue(bool msb);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_ready = false;  // the edits' own set-up is no typing
};

extern const PageKind kControllerPage;

}  // namespace entrybank
