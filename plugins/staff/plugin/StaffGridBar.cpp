/*
 * Seats drop-down boxes in separators appended to the bar and passes their notifications to the
 * parent frame, where commands are handled.
 */
#include "plugins/staff/plugin/StaffGridBar.h"

#include "framework/ui/BarControls.h"
#include "platform/afx/ui/FrameWnd.h"

BOOL CStaffGridBar::AddBox(CComboBox& box, UINT id, int width, CFont* font) {
  if (!AppendControlSeparator(*this, id, width)) return FALSE;
  CRect slot;
  GetItemRect(GetCount() - 1, &slot);
  // The 400 pixels are room for the dropped list, not the closed box's height.
  if (!box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(slot.left + 2, slot.top, slot.left + 2 + width, slot.top + 400),
                  this, id))
    return FALSE;
  if (font) box.SetFont(font);
  return TRUE;
}

BOOL CStaffGridBar::AddQuantizeCombo(UINT id) { return AppendToolbarCombo(*this, m_quantize, id); }

void CStaffGridBar::SelectQuantize(int index) {
  if (index != -1 && m_quantize.GetSafeHwnd()) m_quantize.SetCurSel(index);
}

BOOL CStaffGridBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Control notifications carry a window handle here; menu and accelerator commands carry zero and
  // stay with the base class.
  if (lParam)
    if (CFrameWnd* frame = GetParentFrame()) return static_cast<BOOL>(frame->SendMessage(WM_COMMAND, wParam, lParam));
  return CGridBar::OnCommand(wParam, lParam);
}
