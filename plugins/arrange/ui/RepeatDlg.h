// The repeat dialog of the canvas's two repeat commands: the stretch to copy (From, To), where
// the copies go (Insert Position) and how many there are (Repeats). The stretch keeps its length
// while From moves, To stays a quarter note after From, and the insert position follows To.
#pragma once

#include <memory>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "plugins/arrange/ui/ArrangeTimeEdit.h"

class CEditor;

namespace zep::arranger {

class CRepeatDlg : public CDialog {
 public:
  enum : UINT { IDD = 600, IDC_REPEATS = 607, IDC_REPEATS_SPIN = 608, IDC_FROM = 12000, IDC_TO = 12006, IDC_INSERT = 12012 };
  static constexpr UINT IDS_TITLE_BLOCKS = 59420;

  explicit CRepeatDlg(CWnd* parent = nullptr);
  ~CRepeatDlg() override;

  // The editor, the stretch, the insert position; a set title flag names the dialog for style blocks.
  void Init(CEditor* editor, int from, int to, int insert, int titleFlag);
  int GetFrom() const { return m_from; }
  int GetTo() const { return m_to; }
  int GetInsert() const { return m_insert; }
  int GetRepeats() const { return m_repeats; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnTimeChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RedisplayAll();

  CEditor* m_editor = nullptr;
  int m_from = 0, m_to = 0, m_insert = 0, m_titleFlag = 0;
  BYTE m_repeats = 1;
  std::unique_ptr<CArrangeTimeEdit> m_fromEdit, m_toEdit, m_insertEdit;
};

}  // namespace zep::arranger
