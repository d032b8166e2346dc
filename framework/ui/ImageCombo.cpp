/*
 * Shows the pictures of a toolbar resource as the items of an owner-drawn combo box. LoadImages
 * adds one item with empty text for each picture and stores the image index as its data, which
 * DrawItem reads back to paint it. Red and white frames mark selection and focus.
 */
#include "framework/ui/ImageCombo.h"

#include "framework/ui/BitmapBtn.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"

namespace {
constexpr UINT kComboFieldState = 0x1000;  // the item drawn in the combo's own field
constexpr int kItemHeight = 18;
}  // namespace

CImageCombo::~CImageCombo() {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
  m_imageList.DeleteImageList();
}

BOOL CImageCombo::LoadImages(UINT id) {
  CToolBar bar;
  if (!bar.CreateEx(this) || !bar.LoadToolBar(id)) return FALSE;
  const AfxToolBarResource* res = AfxFindToolBar(id);
  if (!res) return FALSE;
  if (m_imageList.GetSafeHandle()) m_imageList.DeleteImageList();
  if (!m_imageList.Create(res->width, res->height, ILC_MASK | ILC_COLOR8, 20, 10)) return FALSE;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(id)) return FALSE;
  // Light grey is the mask colour, so those pixels are drawn transparent.
  m_imageList.Add(&bitmap, RGB(192, 192, 192));
  const int count = m_imageList.GetImageCount();
  for (int i = 0; i < count; ++i) {
    const int index = AddString("");
    if (index >= 0) SetItemData(index, static_cast<DWORD_PTR>(i));
  }
  bar.DestroyWindow();
  if (m_toolTip.Create(this)) {
    m_toolTip.AddTool(this, GetDlgCtrlID());
    m_toolTip.SendMessage(TTM_ACTIVATE, TRUE);
  }
  return TRUE;
}

void CImageCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = kItemHeight; }

void CImageCombo::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (!dc) return;
  CRect rect(dis->rcItem);
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  CBrush red, white;
  red.CreateSolidBrush(RGB(255, 0, 0));
  white.CreateSolidBrush(RGB(255, 255, 255));
  if (dis->itemAction & ODA_DRAWENTIRE) {
    dc->FillSolidRect(&rect, RGB(255, 255, 255));
    // An item id of -1 means there is no item to draw, as in an empty field; only the background
    // is painted.
    if (static_cast<int>(dis->itemID) >= 0)
      m_imageList.Draw(dc, static_cast<int>(dis->itemData), CPoint(rect.left + 1, rect.top + 1), ILD_NORMAL);
  }
  if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) dc->FrameRect(&rect, &red);
  // White over the red frame removes the selection mark without painting the picture again.
  if (!selected && (dis->itemAction & ODA_SELECT)) dc->FrameRect(&rect, &white);
  // Drawn last, so in the combo's own field the focus decides the colour even when the item is
  // selected.
  if (dis->itemState & kComboFieldState) dc->FrameRect(&rect, (dis->itemState & ODS_FOCUS) ? &red : &white);
}

BOOL CImageCombo::PreTranslateMessage(MSG* pMsg) {
  // Escape hands the focus to the parent frame, or to the parent window without one; the key still
  // goes on to the base class.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    if (CFrameWnd* frame = GetParentFrame()) frame->SetFocus();
    else if (CWnd* parent = GetParent()) parent->SetFocus();
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

LRESULT CImageCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tip sees the mouse message before the combo box handles it.
  ZepRelayToolTipMouse(m_toolTip, this, message, wParam, lParam);
  return CComboBox::WindowProc(message, wParam, lParam);
}
