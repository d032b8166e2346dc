/*
 * Keeps the port names and ids as parallel lists handed over through SetPorts, paints the current
 * name through a memory picture, and opens the port menu on a click. SetPorts and SelectIndex
 * change only what is shown; Choose, reached from the menu and from Step, also tells the document.
 * One index ties the menu command, the name and the id together.
 */
#include "plugins/partblend/ui/PortSelector.h"

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"
#include "platform/win32/CodePage.h"
#include "plugins/partblend/controls/ParamNameList.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixCtl.h"

BEGIN_MESSAGE_MAP(CPortSelector, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {
// Port i gets the menu command 5500 + i. The base must stay above 0, which TrackPopupMenu returns
// when the menu is dismissed.
constexpr UINT kFirstPortCommand = 5500;
constexpr int kTextWidth = 256;
constexpr UINT kBoxBitmap = 5217, kArrowDownBitmap = 5218, kArrowUpBitmap = 5219;
constexpr int kArrowLeft = 257;
constexpr UINT_PTR kTipTool = 5221;
// From 2 to 258 is 256 pixels, the width kTextWidth gives to FitText: change both together.
constexpr RECT kNameRect = {2, 5, 258, 18};

// The byte offsets where the text's characters begin.
std::vector<int> CharacterStarts(const CString& text) {
  // A single-byte, a double-byte and a single-byte character give 0, 1 and 3. A lead byte at the
  // very end counts as one character, so no start lies past the text.
  std::vector<int> starts;
  for (int i = 0; i < text.GetLength();) {
    starts.push_back(i);
    i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.GetLength() ? 2 : 1;
  }
  return starts;
}
}  // namespace

CString FitText(CDC& dc, const CString& text, int width) {
  // An empty text has no extent and returns here, so the starts indexed below hold at least one
  // entry.
  if (dc.GetTextExtent(text).cx <= width) return text;
  const std::vector<int> starts = CharacterStarts(text);
  const int count = static_cast<int>(starts.size());
  // ABCDEFGHIJ has count 10, so the suffix begins at character 6: ...GHIJ. The heads A, AB and so
  // on are then tried until one makes the text too wide.
  const CString suffix = "..." + text.Mid(starts[static_cast<size_t>(std::max(0, count - 4))]);
  CString best;
  for (int n = 1; n < count; ++n) {
    const CString head = text.Left(starts[static_cast<size_t>(n)]);
    if (dc.GetTextExtent(head + suffix).cx > width) break;
    best = head + suffix;
  }
  return best;
}

BOOL CPortSelector::Create(CWnd* parent, const RECT& rect, UINT id, IPartBlendDoc* document) {
  m_document = document;
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  // The port name's font as the module's texts give it, in points at the screen's resolution.
  int height = 0, weight = 0;
  BYTE charset = 0;
  CString face;
  if (LoadFontSpecStrings(partblend::kStrFontSpec, partblend::kStrFontSpec + 1, partblend::kStrFontSpec + 2,
                          partblend::kStrFontSpec + 3, &height, &weight, &charset, &face)) {
    CClientDC dc(this);
    // The negative height sets the character height without internal leading: 9 points at 96 dots
    // per inch give -12. When the strings give no font, m_font stays empty and OnPaint keeps the
    // DC's own.
    m_font.CreateFont(MulDiv(height, -dc.GetDeviceCaps(LOGPIXELSY), 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                      charset, 0, 0, 0, FF_MODERN, face);
  }
  m_box.LoadBitmap(kBoxBitmap);
  m_arrowDown.LoadBitmap(kArrowDownBitmap);
  m_arrowUp.LoadBitmap(kArrowUpBitmap);
  if (m_tips.Create(this) && m_tips.AddTool(this, "", &kNameRect, kTipTool)) {
    m_tips.SetDelayTime(100);
    m_tips.Activate(TRUE);
  }
  if (m_document) m_document->RefillPortSelector(m_hWnd);
  return TRUE;
}

void CPortSelector::SetPorts(const std::vector<CString>& names, const std::vector<DWORD>& ids, int selected) {
  m_names = names;
  m_ids = ids;
  // Cleared first because SelectIndex ignores an index outside the new list; Step(1) then begins
  // at port 0.
  m_current = -1;
  SelectIndex(selected);
}

void CPortSelector::SelectIndex(int index) {
  if (index < 0 || index >= static_cast<int>(m_names.size())) return;
  m_current = index;
  m_currentName = m_names[static_cast<size_t>(index)];
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CPortSelector::Choose(int index) {
  SelectIndex(index);
  if (!m_document) return;
  const DWORD id = index >= 0 && index < static_cast<int>(m_ids.size()) ? m_ids[static_cast<size_t>(index)] : 0;
  m_document->SelectPort(static_cast<int>(id));
}

void CPortSelector::Step(int delta) {
  // No wrapping: with three ports, a step of 1 from index 2 gives 3 and is dropped without telling
  // the document.
  const int next = m_current + delta;
  if (m_names.empty() || next < 0 || next >= static_cast<int>(m_names.size())) return;
  Choose(next);
}

void CPortSelector::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC dc;
  CBitmap canvas;
  if (!dc.CreateCompatibleDC(&paint) || !canvas.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) return;
  CBitmap* oldCanvas = dc.SelectObject(&canvas);
  partblend::DrawPicture(dc, 0, 0, partblend::PictureSize(m_box), m_box);
  // A repaint while the menu is open covers what DrawArrow drew, so the pressed arrow is drawn
  // again here.
  if (m_pressed) partblend::DrawPicture(dc, kArrowLeft, 0, partblend::PictureSize(m_arrowDown), m_arrowDown);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 128, 64));
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  CRect text(kNameRect);
  dc.DrawText(FitText(dc, m_currentName, kTextWidth), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (old) dc.SelectObject(old);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while selected into a DC, and canvas is destroyed before dc.
  dc.SelectObject(oldCanvas);
}

void CPortSelector::DrawArrow(CBitmap& picture) {
  CClientDC dc(this);
  partblend::DrawPicture(dc, kArrowLeft, 0, partblend::PictureSize(picture), picture);
}

void CPortSelector::OnMouseMove(UINT flags, CPoint point) {
  if (m_tipText != m_currentName) {
    m_tips.DelTool(this, kTipTool);
    m_tips.AddTool(this, m_currentName, &kNameRect, kTipTool);
    m_tipText = m_currentName;
  }
  MSG relayed{m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y), 0, point};
  m_tips.RelayEvent(&relayed);
}

// TRUE ends the cursor handling, so the pointer keeps the shape it had.
BOOL CPortSelector::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

void CPortSelector::OnLButtonUp(UINT, CPoint) {
  m_pressed = TRUE;
  DrawArrow(m_arrowDown);
  CMenu menu;
  menu.CreatePopupMenu();
  for (size_t i = 0; i < m_names.size(); ++i)
    menu.AppendMenu(MF_STRING | (static_cast<int>(i) == m_current ? MF_CHECKED : 0),
                    kFirstPortCommand + static_cast<UINT>(i), m_names[i]);
  CRect r;
  GetWindowRect(&r);
  // TPM_RETURNCMD returns the chosen command instead of sending it: 5502 means index 2.
  const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
  if (chosen >= kFirstPortCommand && chosen < kFirstPortCommand + m_names.size())
    Choose(static_cast<int>(chosen - kFirstPortCommand));
  m_pressed = FALSE;
  // The menu runs its own message loop, in which the window may have been destroyed.
  if (GetSafeHwnd()) {
    DrawArrow(m_arrowUp);
    Invalidate(TRUE);
  }
  Default();
}
