/*
 * Puts ordinary controls on toolbars, to the right of the last button, and reserves their room
 * with a separator that carries the control's id. The interval is stored nowhere but in the text
 * of its edit box: typing, the spin button and SetInterval change that text, and GetInterval
 * parses it on each call. The tool-tip bar makes its tips late, on the first hit test, from the
 * buttons it has by then.
 */
#include "framework/ui/EditorBars.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/ui/BarControls.h"
#include "platform/afx/ui/Resource.h"

namespace {
constexpr int kBarSeparatorGap = 15;
}  // namespace

void CreateLocalizedFont(CFont* font, int points, CWnd* wnd, int weight, LPCSTR japaneseFace, LPCSTR otherFace) {
  if (!font) return;
  // Frees the font made by an earlier call, so that the same CFont can be used again.
  font->DeleteObject();
  CClientDC dc(wnd);
  LOGFONT lf{};
  // A negative height asks for the character height without internal leading: 8 points at 96 dots
  // per inch give -11.
  lf.lfHeight = -MulDiv(points, dc.GetDeviceCaps(LOGPIXELSY), 72);
  // The low ten bits of a language id are the primary language, so 0x0411 gives 0x11 whatever the
  // sublanguage.
  const bool japanese = (AfxGetUILanguage() & 0x3FF) == 0x11;
  lf.lfCharSet = japanese ? 128 : 0;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = 0x30;
  const char* face = japanese ? japaneseFace : otherFace;
  // The structure starts zeroed and one byte is left out of the copy, so a long face name is cut
  // but still terminated.
  std::strncpy(lf.lfFaceName, face ? face : "", sizeof lf.lfFaceName - 1);
  font->CreateFontIndirect(&lf);
}

// ---------------------------------------------------------------- interval bar

BEGIN_MESSAGE_MAP(CIntervalEdit, CFontEdit)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CIntervalEdit::OnKillFocus(CWnd* next) {
  CString text;
  GetWindowText(text);
  // Empty text and text without a leading number also parse as 0 and become "1".
  if (std::atol(text) == 0) SetWindowText("1");
  CFontEdit::OnKillFocus(next);
}

BOOL CIntervalBar::CreateControls(UINT editId, UINT spinId) {
  CRect last(0, 0, 0, 0);
  if (GetCount() > 0) GetItemRect(GetCount() - 1, &last);
  CRect label(last.right + 10, last.top + 4, last.right + 60, last.bottom);
  // Without buttons the rectangle starts as (10, 4, 60, 0) and has no height; its bottom then
  // becomes 20.
  if (label.bottom <= label.top) label.bottom = label.top + 16;
  if (!m_label.Create("Interval", WS_CHILD | WS_VISIBLE | SS_LEFT, label, this, 0xFFFF)) return FALSE;
  CreateLocalizedFont(&m_font, 8, this, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  m_label.SetFont(&m_font);
  CRect edit(label.right + 5, label.top - 4, label.right + 70, label.top + 16);
  if (!CreateEditWithFont(&m_edit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, edit, this, editId, &m_font))
    return FALSE;
  if (!m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, CRect(0, 0, 0, 0), this, spinId)) return FALSE;
  // The spin button does not write into its buddy, as UDS_SETBUDDYINT is not set; OnNotify changes
  // the text.
  m_spin.SetBuddy(&m_edit);
  m_spinId = spinId;
  if (CWnd* parent = GetParent()) parent->SetFocus();
  // A separator as wide as the controls carries the edit's id.
  std::vector<UINT> ids;
  // SetButtons replaces the whole row, so the present ids are collected first and the new
  // separator is added at the end.
  for (int i = 0; i < GetCount(); ++i) ids.push_back(GetItemID(i));
  ids.push_back(0);
  SetButtons(ids.data(), static_cast<int>(ids.size()));
  SetButtonInfo(GetCount() - 1, editId, TBBS_SEPARATOR, label.Width() + edit.Width() + kBarSeparatorGap);
  return TRUE;
}

int CIntervalBar::GetInterval() const {
  if (!m_edit.m_hWnd) return 480;
  CString text;
  m_edit.GetWindowText(text);
  return static_cast<int>(std::atol(text));
}

void CIntervalBar::SetInterval(int interval) {
  if (!m_edit.m_hWnd) return;
  CString text;
  text.Format("%d", interval);
  m_edit.SetWindowText(text);
}

BOOL CIntervalBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (nm && m_spinId && nm->hdr.idFrom == m_spinId && nm->hdr.code == UDN_DELTAPOS) {
    int v = GetInterval();
    v += nm->iDelta <= 0 ? 1 : -1;
    // Zero is skipped: spinning down from 1 leaves 1. The step is 1 whatever the size of iDelta.
    if (v == 0) v = 1;
    SetInterval(v);
    if (result) *result = 0;
    return TRUE;
  }
  return CToolBar::OnNotify(wParam, lParam, result);
}

CSize CIntervalBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  if (!m_dwDockStyle) return CToolBar::CalcFixedLayout(stretch, horz);
  if (GetCount() == 0) return CSize(0, 0);
  CRect last;
  GetItemRect(GetCount() - 1, &last);
  int width = last.right + 4;
  if (horz && (m_dwStyle & CBRS_GRIPPER)) width += 8;
  // Before the controls exist their separator is missing, so its width is added here: label 50,
  // edit 65 and gap 15. A last button ending at 200 on a horizontal bar with a gripper then gives
  // 200 + 4 + 8 + 130 = 342.
  if (!m_edit.m_hWnd) width += 130;
  return CSize(width, last.Height() + 4);
}

// ---------------------------------------------------------------- tool-tip toolbar

LRESULT CToolTipToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x0084 && !m_bTipsMade) {  // WM_NCHITTEST
    // Set before the attempt, so a failed creation is not tried again on each hit test.
    m_bTipsMade = TRUE;
    if (m_tips.Create(this)) {
      for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        CString text;
        text.LoadString(GetItemID(i));
        // The tip is the second part of the string: "Opens a file\nOpen\nMore" gives "Open". A
        // string without a line break is used whole.
        int nl = text.Find('\n');
        if (nl >= 0) text = text.Mid(nl + 1);
        nl = text.Find('\n');
        if (nl >= 0) text = text.Left(nl);
        // Tool ids start at 1 because a tool with a rectangle needs an id other than 0.
        m_tips.AddTool(this, text, &r, static_cast<UINT_PTR>(i + 1));
      }
      m_tips.SetDelayTime(TTDT_AUTOMATIC, 100);
      m_tips.Activate(TRUE);
    }
  }
  if (message == WM_MOUSEMOVE && m_tips.m_hWnd) {
    MSG m{m_hWnd, message, wParam, lParam, 0, {}};
    m_tips.RelayEvent(&m);
  }
  return CToolBar::WindowProc(message, wParam, lParam);
}

BOOL CToolTipToolBar::CreateChannelCombo(UINT id, CFont* font) {
  CClientDC dc(this);
  // The text is measured in the font the box will use; the old font goes back before the device
  // context ends.
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const CSize text = dc.GetTextExtent(" 16 ch ", 7);
  if (old) dc.SelectObject(old);
  CRect last(0, 0, 0, 0);
  if (GetCount() > 0) GetItemRect(GetCount() - 1, &last);
  const int width = text.cx + ::GetSystemMetrics(SM_CXVSCROLL);
  // The 400 is room for the dropped list, not the height of the closed box.
  CRect box(last.right + 2, last.top, last.right + 2 + width, last.top + 400);
  if (!m_channels.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, box, this, id)) return FALSE;
  for (int ch = 1; ch <= 16; ++ch) {
    CString s;
    s.Format("%d ch", ch);
    m_channels.AddString(s);
  }
  m_channels.SetCurSel(0);
  if (font) m_channels.SetFont(font);
  return AppendControlSeparator(*this, id, width);
}

int GetComboCurSel(CToolTipToolBar* bar) {
  if (!bar || !bar->m_channels.m_hWnd) return -1;
  return bar->m_channels.GetCurSel();
}

BOOL SetComboCurSel(CToolTipToolBar* bar, int index) {
  // An index of -1 is refused too, so this cannot clear the selection.
  if (!bar || !bar->m_channels.m_hWnd || index < 0 || index >= bar->m_channels.GetCount()) return FALSE;
  bar->m_channels.SetCurSel(index);
  return TRUE;
}
