#include "framework/ui/ExtentListBox.h"

#include <algorithm>

#include "platform/afx/ui/WindowDC.h"

int CExtentListBox::ListBoxAddStringWide(LPCTSTR text) {
  const int index = AddString(text);
  UpdateListBoxExtent(text);
  return index;
}

void CExtentListBox::UpdateListBoxExtent(LPCTSTR text) {
  CString padded(text ? text : "");
  padded += " ";
  CClientDC dc(this);
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const int width = std::max(dc.GetOutputTextExtent(padded).cx, dc.GetTextExtent(padded).cx);
  if (old) dc.SelectObject(old);
  SetHorizontalExtent(std::max(width, GetHorizontalExtent()));
}
