/*
 * Shows names with colour swatches and recolours the selected ones. The list draws from the
 * dialog's own vectors through pointers, so a list index must equal a vector index and a repaint
 * is enough to show a new colour. Selection changes enable or disable the button, and OnPick hands
 * the chosen colour to ColourSelection.
 */
#include "framework/ui/ColorListDlg.h"

#include <algorithm>

#include "platform/afx/ui/DC.h"

void CColorSwatchList::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = 16; }

void CColorSwatchList::DrawItem(LPDRAWITEMSTRUCT dis) {
  // itemID is unsigned, so the -1 that an empty list sends for its focus fails the size test as
  // well.
  if (!dis || !m_names || !m_colours || dis->itemID >= m_names->size() || dis->itemID >= m_colours->size()) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  const CRect item(dis->rcItem);
  dc->FillSolidRect(&item, RGB(255, 255, 255));
  // The selection is the item's face inverted with the caption colour, right of the swatch.
  if (dis->itemState & ODS_SELECTED)
    dc->FillSolidRect(CRect(10, item.top, item.right, item.bottom), RGB(255, 255, 255) ^ (::GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF));
  // Deflated by one, the swatch covers x 1 to 8 and keeps a white margin.
  CRect swatch(0, item.top, 10, item.bottom);
  swatch.DeflateRect(1, 1);
  dc->FillSolidRect(&swatch, (*m_colours)[dis->itemID]);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  CRect text(11, item.top, item.right, item.bottom);
  dc->DrawText((*m_names)[dis->itemID], &text, DT_SINGLELINE | DT_VCENTER);
}

CColorListDlg::CColorListDlg(UINT templateId, UINT listId, UINT pickId, CWnd* parent)
    : CDialog(templateId, parent), m_listId(listId), m_pickId(pickId) {}

BOOL CColorListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Missing colours become white and surplus ones are dropped: five names with three colours gain
  // two whites.
  m_colours.resize(m_names.size(), RGB(255, 255, 255));
  m_list.m_names = &m_names;
  m_list.m_colours = &m_colours;
  m_list.SubclassDlgItem(m_listId, this);
  // A blank name still adds an entry, which keeps the indexes in step with m_names. For the same
  // reason the template's list must not sort.
  for (const CString& name : m_names) m_list.AddString(name.IsEmpty() ? " " : static_cast<LPCSTR>(name));
  m_list.SetSel(0, TRUE);
  UpdatePickButton();
  return TRUE;
}

BOOL CColorListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == m_listId && HIWORD(wParam) == LBN_SELCHANGE) {
    UpdatePickButton();
    return TRUE;
  }
  if (LOWORD(wParam) == m_pickId && HIWORD(wParam) == BN_CLICKED) {
    OnPick();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CColorListDlg::UpdatePickButton() {
  if (CWnd* pick = GetDlgItem(m_pickId)) pick->EnableWindow(m_list.GetSafeHwnd() && m_list.GetSelCount() > 0);
}

void CColorListDlg::ColourSelection(COLORREF colour) {
  const int count = m_list.GetSelCount();
  // Besides an empty selection this catches LB_ERR, which is negative, before the count is used as
  // a size.
  if (count <= 0) return;
  std::vector<int> selected(static_cast<size_t>(count));
  m_list.GetSelItems(count, selected.data());
  for (int i : selected)
    if (i >= 0 && static_cast<size_t>(i) < m_colours.size()) m_colours[static_cast<size_t>(i)] = colour;
  m_list.Invalidate();
}

void CColorListDlg::OnPick() {
  const int count = m_list.GetSelCount();
  if (count <= 0) return;
  std::vector<int> selected(static_cast<size_t>(count));
  m_list.GetSelItems(count, selected.data());
  // CC_RGBINIT opens the dialog on the first selected entry's colour; Cancel changes nothing.
  CColorDialog pick(m_colours[static_cast<size_t>(std::max(0, selected.front()))], CC_RGBINIT, this);
  if (pick.DoModal() == IDOK) ColourSelection(pick.GetColor());
}
