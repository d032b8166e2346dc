// The confirmation the parameter files ask for: a message with OK and Cancel and, when asked, a
// number within a range in an edit box with a spin button. The panel hands it to the document's
// parameter set, which asks it before converting an older file.
#pragma once

#include "kadel/params/KadelRulPrm.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

namespace zep::kadel::ui {

inline constexpr UINT kConfirmTemplate = 5117, kConfirmText = 5139, kConfirmEdit = 5017, kConfirmSpin = 5016;

class CKadelConfirmDlg : public CDialog {
 public:
  explicit CKadelConfirmDlg(CWnd* parent = nullptr) : CDialog(kConfirmTemplate, parent) {}

  // The edit box's text taken as the number when it is one whole, kept within the range; the
  // box shows the number kept either way.
  void CommitEdit();
  // A spin step of `delta` from the number the box shows.
  void Spin(int delta);

  CEdit m_edit;
  CSpinButtonCtrl m_spin;
  CString m_message;
  int m_showNumber = 0;  // show command of the number field: 0 hidden, 5 shown
  int m_value = 0;
  int m_max = 0;
  int m_min = 0;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnEditKillFocus() { CommitEdit(); }
  afx_msg void OnSpinDelta(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowValue();
  int Clamp(int v) const;
};

// The parameter set's confirmation through the dialog.
class CKadelConfirmWindow : public IKadelConfirm {
 public:
  int Run(const CString& text, int showNumber, int maximum, int minimum, int& number) override;
};

}  // namespace zep::kadel::ui
