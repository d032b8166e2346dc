#include "plugins/drum/DrumColorDlg.h"

#include <algorithm>

#include "platform/afx/ui/DC.h"
#include "plugins/drum/DrumIds.h"

using namespace zep::drum;

void CInstrumentColorList::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = 16; }

void CInstrumentColorList::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || !m_names || !m_colours || dis->itemID >= m_names->size()) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  const CRect item(dis->rcItem);
  dc->FillSolidRect(&item, RGB(255, 255, 255));
  // The selection is the item's face inverted with the caption colour, right of the swatch.
  if (dis->itemState & ODS_SELECTED)
    dc->FillSolidRect(CRect(10, item.top, item.right, item.bottom), RGB(255, 255, 255) ^ (::GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF));
  CRect swatch(0, item.top, 10, item.bottom);
  swatch.DeflateRect(1, 1);
  dc->FillSolidRect(&swatch, (*m_colours)[dis->itemID]);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  CRect text(11, item.top, item.right, item.bottom);
  dc->DrawText((*m_names)[dis->itemID], &text, DT_SINGLELINE | DT_VCENTER);
}

BEGIN_MESSAGE_MAP(CInstrumentColorDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_INSTRUMENT_LIST, &CInstrumentColorDlg::OnSelChange)
  ON_BN_CLICKED(IDC_INSTRUMENT_PICK, &CInstrumentColorDlg::OnPick)
END_MESSAGE_MAP()

CInstrumentColorDlg::CInstrumentColorDlg(CWnd* parent) : CDialog(IDD_INSTRUMENT_COLOR, parent) {}

BOOL CInstrumentColorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Every note has an entry: those beyond the rows have no name.
  m_names.resize(128);
  m_colours.resize(128, RGB(255, 255, 255));
  m_list.m_names = &m_names;
  m_list.m_colours = &m_colours;
  m_list.SubclassDlgItem(IDC_INSTRUMENT_LIST, this);
  for (size_t i = 0; i < m_names.size(); ++i) m_list.AddString(m_names[i].IsEmpty() ? " " : static_cast<LPCSTR>(m_names[i]));
  m_list.SetSel(0, TRUE);
  UpdatePickButton();
  return TRUE;
}

void CInstrumentColorDlg::UpdatePickButton() {
  if (CWnd* pick = GetDlgItem(IDC_INSTRUMENT_PICK)) pick->EnableWindow(m_list.GetSafeHwnd() && m_list.GetSelCount() > 0);
}

void CInstrumentColorDlg::OnSelChange() { UpdatePickButton(); }

void CInstrumentColorDlg::ColourSelection(COLORREF colour) {
  const int count = m_list.GetSelCount();
  if (count <= 0) return;
  std::vector<int> selected(static_cast<size_t>(count));
  m_list.GetSelItems(count, selected.data());
  for (int i : selected)
    if (i >= 0 && static_cast<size_t>(i) < m_colours.size()) m_colours[static_cast<size_t>(i)] = colour;
  m_list.Invalidate();
}

void CInstrumentColorDlg::OnPick() {
  const int count = m_list.GetSelCount();
  if (count <= 0) return;
  std::vector<int> selected(static_cast<size_t>(count));
  m_list.GetSelItems(count, selected.data());
  CColorDialog pick(m_colours[static_cast<size_t>(std::max(0, selected.front()))], CC_RGBINIT, this);
  if (pick.DoModal() == IDOK) ColourSelection(pick.GetColor());
}
