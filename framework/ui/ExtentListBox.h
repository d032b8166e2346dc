// A list box whose horizontal scroll extent follows its widest string; the extent only grows.
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Controls.h"

class CExtentListBox : public CListBox {
 public:
  CExtentListBox() = default;
  ~CExtentListBox() override = default;

  int ListBoxAddStringWide(LPCTSTR text);
  // Inserts at index (-1: the end) and widens the extent; the new index.
  int ListBoxInsertStringWide(int index, LPCTSTR text);
  void UpdateListBoxExtent(LPCTSTR text);
  // The window layer's list box keeps no horizontal extent, so this class keeps it.
  int GetHorizontalExtent() const { return m_horizontalExtent; }
  void SetHorizontalExtent(int extent) { m_horizontalExtent = extent; }

 private:
  int m_horizontalExtent = 0;
};

// Adds the text to the combo box and widens its drop-down list to show it whole beside a scroll
// bar; the list never narrows. The index CB_ADDSTRING gives.
int AddStringEx(CComboBox* combo, LPCTSTR text);
