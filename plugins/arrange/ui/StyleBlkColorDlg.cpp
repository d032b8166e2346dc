/*
 * Paints a sample block per section kind into an image list, shows the samples in a combo box and
 * repaints them after a colour change. Edits stay in m_colours; the canvas is only read for
 * colours and painting. Without a canvas the list stays empty.
 */
#include "plugins/arrange/ui/StyleBlkColorDlg.h"

#include "platform/afx/ui/WindowDC.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"

BEGIN_MESSAGE_MAP(CStyleBlkColorDlg, CDialog)
  ON_BN_CLICKED(CStyleBlkColorDlg::IDC_COLOR_EDIT, &CStyleBlkColorDlg::OnColorEdit)
END_MESSAGE_MAP()

void CStyleBlkColorDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, m_list);
}

BOOL CStyleBlkColorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_canvas)
    for (int i = 0; i < kKinds && i < CArrangeCanvas::SectionKindCount(); ++i) m_colours[i] = m_canvas->GetSectionColour(i);
  BuildList(0);
  return TRUE;
}

void CStyleBlkColorDlg::BuildList(int selected) {
  m_images.DeleteImageList();
  m_list.ResetContent();
  if (!m_canvas || !m_list.GetSafeHwnd()) return;
  // A sample as wide as the box less its margins and drop-down button, as high as a block.
  CRect box;
  m_list.GetWindowRect(&box);
  const int w = box.Width() - 25, h = CArrangeCanvas::StyleBlockHeight();
  if (w <= 0 || !m_images.Create(w, h, ILC_COLOR24 | ILC_MASK, 0, 1)) return;
  CClientDC windowDc(this);
  CDC mem;
  if (!mem.CreateCompatibleDC(&windowDc)) return;
  CFont* oldFont = mem.SelectObject(m_canvas->BlockFont());
  mem.SetTextColor(RGB(255, 255, 255));
  for (int i = 0; i < kKinds; ++i) {
    CBitmap sample;
    if (!sample.CreateCompatibleBitmap(&windowDc, w, h)) break;
    CBitmap* old = mem.SelectObject(&sample);
    m_canvas->DrawStyleBlockFace(&mem, CRect(0, 0, w, h), CArrangeCanvas::SectionKindName(i), m_colours[i], FALSE);
    // The bitmap has to be out of the DC before the image list can take it. Black is the mask
    // colour, so pure black pixels turn transparent.
    mem.SelectObject(old);
    m_images.Add(&sample, RGB(0, 0, 0));
  }
  mem.SelectObject(oldFont);
  m_list.SetImageList(&m_images);
  // Item k shows image k, so the selected row is also the index into m_colours, as OnColorEdit
  // relies on.
  for (int k = 0; k < m_images.GetImageCount(); ++k) {
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
    item.iItem = k;
    item.iImage = item.iSelectedImage = k;
    m_list.InsertItem(&item);
    m_list.SetItemHeight(k, static_cast<UINT>(h + 5));
  }
  m_list.SetCurSel(selected);
}

void CStyleBlkColorDlg::OnColorEdit() {
  // No selection gives CB_ERR, which is negative and ends the edit below.
  const int k = m_list.GetSafeHwnd() ? m_list.GetCurSel() : CB_ERR;
  if (k < 0 || k >= kKinds) return;
  CColorDialog pick(m_colours[k], CC_RGBINIT, this);
  // Cancel leaves the colour it began with.
  pick.DoModal();
  m_colours[k] = pick.GetColor();
  // The samples are bitmaps painted earlier, so a new colour shows only after they are built
  // again; k keeps the same row chosen.
  BuildList(k);
}
