/*
 * Shows a display bitmap message as a grid of dots and stores the message again after each edit.
 * The message is copied once in OnInitialUpdate; mouse, buttons and text box then change m_picture
 * and end in Changed, which writes the dots into the message, stores it and repaints. An empty
 * m_message means no usable message was found, and the edit handlers then return without effect.
 */
#include "plugins/entrybank/pages/BitmapView.h"

#include <algorithm>

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/WindowDC.h"

namespace entrybank {
namespace {
// "標準ゴシック" in the Japanese code page.
constexpr LPCSTR kJapaneseFace = "\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr COLORREF kSet = RGB(192, 192, 192), kClear = RGB(255, 255, 255);
}  // namespace

const PageKind kBitmapPage = {RUNTIME_CLASS(CBitmapDataView), "DISPLAY BITMAP", {525, 250}};

IMPLEMENT_DYNCREATE(CBitmapDataView, CUIView)

BEGIN_MESSAGE_MAP(CBitmapDataView, CUIView)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
  ON_BN_CLICKED(kAllSetButton, &CBitmapDataView::OnAllSet)
  ON_BN_CLICKED(kAllClearButton, &CBitmapDataView::OnAllClear)
  ON_BN_CLICKED(kAllReverseButton, &CBitmapDataView::OnAllReverse)
  ON_EN_CHANGE(kBitmapTextEdit, &CBitmapDataView::OnTextChange)
END_MESSAGE_MAP()

void CBitmapDataView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  // The controls stand right of the grid, whose place is in pixels whatever the dialog font.
  for (UINT id : {kAllSetButton, kAllClearButton, kAllReverseButton, kBitmapTextEdit})
    if (CWnd* c = GetDlgItem(static_cast<int>(id))) {
      CRect r;
      c->GetWindowRect(&r);
      ScreenToClient(&r);
      c->MoveWindow(CBitmapPicture::kRight + 14, r.top, r.Width(), r.Height(), FALSE);
    }
  tagMPEVENT e{};
  // Seven bytes is the least CBitmapPicture::Read accepts. The bytes are copied because the event
  // is cleared right after.
  if (ReadStored(&e) && e.kind == MPEVENT_SYSEX && e.data && e.length >= 7) {
    m_message.assign(e.data, e.data + e.length);
    m_picture.Read(m_message.data(), m_message.size());
  }
  ClearEvent(&e);
  // The low ten bits of a language identifier are its primary language, and 0x11 is Japanese.
  // Character set 128 is Shift-JIS, which the bytes of the Japanese face name need.
  const bool japanese = (AfxGetUILanguage() & 0x3FF) == 0x11;
  m_font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, japanese ? 128 : 0, 0, 0, 0, FF_MODERN,
                    japanese ? kJapaneseFace : "System");
}

void CBitmapDataView::OnDestroy() {
  m_font.DeleteObject();
  CUIView::OnDestroy();
}

void CBitmapDataView::OnDraw(CDC* dc) {
  using P = CBitmapPicture;
  dc->MoveTo(P::kLeft, P::kTop);
  dc->LineTo(P::kRight, P::kTop);
  dc->LineTo(P::kRight, P::kBottom);
  dc->LineTo(P::kLeft, P::kBottom);
  dc->LineTo(P::kLeft, P::kTop);
  for (int y = P::kTop + P::kCellHeight; y <= P::kBottom; y += P::kCellHeight) {
    dc->MoveTo(P::kLeft, y);
    dc->LineTo(P::kRight, y);
  }
  for (int x = P::kLeft + P::kCellWidth; x <= P::kRight; x += P::kCellWidth) {
    dc->MoveTo(x, P::kTop);
    dc->LineTo(x, P::kBottom);
  }
  // Drawing only shows the picture: the message changes with the user's edits alone.
  DrawDots(dc);
}

void CBitmapDataView::DrawDots(CDC* dc) {
  using P = CBitmapPicture;
  for (int cell = 0; cell < 256; ++cell) {
    // The offset of one pixel and the reduced size leave the grid lines standing. Cell 17, in row
    // 1 and column 1, is filled from (37, 37) over 23 x 11 pixels.
    const int x = P::kLeft + cell % 16 * P::kCellWidth + 1, y = P::kTop + cell / 16 * P::kCellHeight + 1;
    dc->FillSolidRect(x, y, P::kCellWidth - 1, P::kCellHeight - 1, m_picture.IsSet(cell) ? kSet : kClear);
  }
}

void CBitmapDataView::Changed() {
  if (m_message.empty()) return;
  // The picture has to reach the message before the store. The event merely borrows the vector's
  // buffer, so it is not handed to ClearEvent.
  m_picture.Write(m_message.data(), m_message.size());
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = static_cast<DWORD>(m_message.size());
  e.data = m_message.data();  // the link stores its own copy
  Store(e);
  CClientDC dc(this);
  DrawDots(&dc);
}

void CBitmapDataView::Toggle(int cell) {
  if (m_message.empty()) return;
  m_picture.Toggle(cell);
  Changed();
}

void CBitmapDataView::OnLButtonDown(UINT, CPoint) {
  SetCapture();
  // No cell is toggled yet. With -1 as the last cell, the first move inside the grid counts as
  // new, and a click without a move is left to OnLButtonUp.
  m_lastCell = -1;
  m_dragging = true;
}

void CBitmapDataView::OnMouseMove(UINT, CPoint point) {
  if (!m_dragging) return;
  const int cell = CBitmapPicture::CellAt(point.x, point.y);
  // Moves within one cell toggle it once. Just the last cell is remembered, so dragging from 4 to
  // 5 and back to 4 toggles cell 4 twice.
  if (cell < 0 || cell == m_lastCell) return;
  Toggle(cell);
  m_lastCell = cell;
}

void CBitmapDataView::OnLButtonUp(UINT, CPoint point) {
  if (!m_dragging) return;
  m_dragging = false;
  ReleaseCapture();
  const int cell = CBitmapPicture::CellAt(point.x, point.y);
  // A cell that the drag has already toggled is not toggled back on release.
  if (cell >= 0 && cell != m_lastCell) Toggle(cell);
}

void CBitmapDataView::OnAllSet() {
  if (m_message.empty()) return;
  m_picture.SetAll();
  Changed();
}

void CBitmapDataView::OnAllClear() {
  if (m_message.empty()) return;
  m_picture.ClearAll();
  Changed();
}

void CBitmapDataView::OnAllReverse() {
  if (m_message.empty()) return;
  m_picture.ReverseAll();
  Changed();
}

void CBitmapDataView::OnTextChange() {
  if (m_message.empty()) return;
  CString typed;
  GetDlgItemText(kBitmapTextEdit, typed);
  // An empty box is drawn as one space, so there is still a bitmap of a character's width to read.
  const CString text(typed.IsEmpty() ? " " : static_cast<LPCTSTR>(typed));
  CClientDC screen(this);
  CDC dc;
  // When a drawing step fails, the handler returns before FromBits, and picture and message stay
  // as they were.
  if (!dc.CreateCompatibleDC(&screen)) return;
  CFont* oldFont = dc.SelectObject(&m_font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const int width = std::max(1, text.GetLength() * static_cast<int>(tm.tmAveCharWidth));
  const int height = std::max(1, static_cast<int>(tm.tmHeight));
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&screen, width, height)) {
    dc.SelectObject(oldFont);
    return;
  }
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  // Black text on white gives the ink zero bits, which is what FromBits counts.
  dc.FillSolidRect(0, 0, width, height, kClear);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(0, 0, text);
  // The old objects go back before the bits are read and before the locals are destroyed, as GDI
  // does not delete a bitmap still selected into a device context.
  dc.SelectObject(oldBitmap);
  dc.SelectObject(oldFont);
  BITMAP info{};
  bitmap.GetBitmap(&info);
  // bmWidthBytes includes the padding of each row, so the buffer holds the whole bitmap.
  std::vector<BYTE> bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
  if (bits.empty() || !bitmap.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data())) return;
  m_picture.FromBits(bits, info.bmBitsPixel, info.bmPlanes, info.bmWidth);
  Changed();
}

}  // namespace entrybank
