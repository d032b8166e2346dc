// The Customize Toolbar dialog of CToolBar::Customize: the buttons the bar's owner offers on the
// left, the bar's own on the right, moved between and along them one at a time. The owner is
// asked before each insertion and deletion and told of every change.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ToolBar.h"

class CToolBarCustomizeDlg : public CDialog {
 public:
  enum : UINT { kAvailable = 201, kCurrent = 202, kAdd = 203, kRemove = 204, kReset = 205, kMoveUp = 206, kMoveDown = 207 };
  explicit CToolBarCustomizeDlg(CToolBar* bar);

  struct Entry {
    TBBUTTON button;
    std::string text;
  };
  // What the lists show: the separator first, then the offered buttons not on the bar; the
  // bar's buttons in order.
  const std::vector<Entry>& Available() const { return m_available; }
  const std::vector<Entry>& Current() const { return m_current; }

  // The dialog's buttons, also for tests: each acts on the lists' selections.
  void Add();
  void Remove();
  void Move(int by);
  void Reset();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnAdd() { Add(); }
  afx_msg void OnRemove() { Remove(); }
  afx_msg void OnReset() { Reset(); }
  afx_msg void OnMoveUp() { Move(-1); }
  afx_msg void OnMoveDown() { Move(1); }
  DECLARE_MESSAGE_MAP()

 private:
  // Asks the owner for every button it knows and fills both lists again, keeping the
  // selections where they were.
  void Refill(int availableSel, int currentSel);
  std::string TextOf(UINT id) const;
  void Changed();
  CToolBar* m_bar;
  std::vector<Entry> m_known, m_available, m_current;
};
