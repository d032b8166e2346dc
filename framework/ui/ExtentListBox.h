// A list box whose horizontal scroll extent follows its widest string; the extent only grows.
#pragma once

#include "platform/afx/ui/Controls.h"

class CExtentListBox : public CListBox {
 public:
  CExtentListBox() = default;
  ~CExtentListBox() override = default;

  int ListBoxAddStringWide(LPCTSTR text);
  void UpdateListBoxExtent(LPCTSTR text);
  // The window layer's list box keeps no horizontal extent, so this class keeps it.
  int GetHorizontalExtent() const { return m_horizontalExtent; }
  void SetHorizontalExtent(int extent) { m_horizontalExtent = extent; }

 private:
  int m_horizontalExtent = 0;
};
