/*
 * Measures each added text in the control's own font and widens the kept extent or the drop-down
 * list when the text needs more.
 */
#include "framework/ui/ExtentListBox.h"

#include <algorithm>

#include "platform/afx/ui/WindowDC.h"

int CExtentListBox::ListBoxAddStringWide(LPCTSTR text) {
  const int index = AddString(text);
  UpdateListBoxExtent(text);
  return index;
}

int CExtentListBox::ListBoxInsertStringWide(int index, LPCTSTR text) {
  const int at = InsertString(index, text);
  UpdateListBoxExtent(text);
  return at;
}

namespace {
// The width of the text and one space in the window's font.
int PaddedTextWidth(CWnd* wnd, LPCTSTR text) {
  CString padded(text ? text : "");
  padded += " ";
  CClientDC dc(wnd);
  CFont* font = wnd->GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  // The larger of the two measurements is used, and the added space leaves a small margin.
  const int width = std::max(dc.GetOutputTextExtent(padded).cx, dc.GetTextExtent(padded).cx);
  if (old) dc.SelectObject(old);
  return width;
}
}  // namespace

void CExtentListBox::UpdateListBoxExtent(LPCTSTR text) {
  SetHorizontalExtent(std::max(PaddedTextWidth(this, text), GetHorizontalExtent()));
}

int AddStringEx(CComboBox* combo, LPCTSTR text) {
  const int index = combo->AddString(text);
  // A text of 120 beside a scroll bar of 17 wants 137: a list of 100 grows to 137, one of 200
  // stays.
  const int wanted = PaddedTextWidth(combo, text) + GetSystemMetrics(SM_CXVSCROLL);
  if (wanted >= combo->GetDroppedWidth()) combo->SetDroppedWidth(static_cast<UINT>(wanted));
  return index;
}
