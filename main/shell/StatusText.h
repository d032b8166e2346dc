// Texts and progress of long operations in the status bar of the active song's main frame,
// blanked again when the object goes.
#pragma once

#include <vector>

#include "platform/afx/ui/Frame.h"

class CStatusText {
 public:
  CStatusText();
  virtual ~CStatusText();
  CStatusText(const CStatusText&) = delete;
  CStatusText& operator=(const CStatusText&) = delete;
  void SetText(int pane, LPCTSTR text);
  void SetTextId(int pane, UINT stringId);
  CStatusBar* GetStatusBar() const { return m_statusBar; }

 protected:
  CStatusBar* m_statusBar = nullptr;
  std::vector<int> m_panes;
};

class CStatusProgress : public CStatusText {
 public:
  void SetRange(int low, int high);
  void SetPos(int pane, int position);
  int Low() const { return m_low; }
  int High() const { return m_high; }
  // The painted width of the done part for an inner pane width.
  int DoneWidth(int position, int width) const;

 private:
  int m_low = 0, m_high = 0;
};
