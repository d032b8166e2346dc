/*
 * Shows a template as wrapped text in which only the marked characters can be overtyped with
 * hexadecimal digits. SetTemplate splits its input into plain text and sorted mark positions; the
 * text's length then stays fixed until the next template. Measure computes the layout afresh on
 * each call, and painting, hit testing and caret movement all rely on it, so they agree on where a
 * character stands. Layout positions ignore scrolling; m_topLine is applied when converting to or
 * from window coordinates.
 */
#include "plugins/entrybank/pages/TemplateEdit.h"

#include <algorithm>
#include <cctype>

#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/Gdi.h"

namespace entrybank {
namespace {
constexpr int kInset = 3;  // the text's margin inside the drawn frame
}

BEGIN_MESSAGE_MAP(CTemplateEdit, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_CONTEXTMENU()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CTemplateEdit::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect,
                      parent, id);
}

// An '@' marks the character after it and is not kept: "F0 @1@0 F7" becomes "F0 10 F7" with marks
// 3 and 4. The marks come out in rising order, which OnChar and OnPaint depend on. Sends no
// EN_CHANGE.
void CTemplateEdit::SetTemplate(const std::string& text) {
  m_marks.clear();
  m_text.clear();
  for (char c : text) {
    if (c == '@') {
      m_marks.push_back(static_cast<int>(m_text.size()));
      continue;
    }
    m_text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Marks at the very end, or two in a row, stand before no character of their own.
  m_marks.erase(std::unique(m_marks.begin(), m_marks.end()), m_marks.end());
  while (!m_marks.empty() && m_marks.back() >= static_cast<int>(m_text.size())) m_marks.pop_back();
  m_caret = 0;
  m_topLine = 0;
  if (GetSafeHwnd()) {
    SetWindowText(m_text.c_str());
    Invalidate(FALSE);
    PlaceCaret();
  }
}

// Gives one position per character plus one for the end of the text, so an index equal to the
// text's length is valid. Without a window the lists stay empty, so callers that index them need
// the window to exist.
CTemplateEdit::Layout CTemplateEdit::Measure() const {
  Layout l;
  if (!GetSafeHwnd()) return l;
  CClientDC dc(const_cast<CTemplateEdit*>(this));
  CFont* old = m_font ? dc.SelectObject(m_font) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  // At least 1, because MoveCaret divides by it.
  l.lineHeight = std::max<int>(1, tm.tmHeight);
  CRect client;
  GetClientRect(&client);
  int x = kInset, y = kInset;
  for (char c : m_text) {
    // With a client width of 100 and characters 8 wide, a line starts at 3 and holds 11
    // characters: the twelfth would end at 99, past the limit of 97.
    const int w = dc.GetTextExtent(&c, 1).cx;
    // Wrapped to the client width, never leaving a line empty.
    if (x > kInset && x + w > client.Width() - kInset) {
      x = kInset;
      y += l.lineHeight;
    }
    l.at.emplace_back(x, y);
    l.width.push_back(w);
    x += w;
  }
  l.at.emplace_back(x, y);  // the end of the text
  l.width.push_back(0);
  if (old) dc.SelectObject(old);
  return l;
}

CPoint CTemplateEdit::PosFromChar(int index) const {
  const Layout l = Measure();
  const size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(m_text.size())));
  return CPoint(l.at[i].x, l.at[i].y - m_topLine * l.lineHeight);
}

int CTemplateEdit::CharFromPos(CPoint point) const {
  const Layout l = Measure();
  const int y = point.y + m_topLine * l.lineHeight;
  int best = static_cast<int>(m_text.size());
  bool onLine = false;
  // Leaves out the last entry, the end of the text, which has no character to hit.
  for (size_t i = 0; i + 1 < l.at.size(); ++i) {
    if (y < l.at[i].y || y >= l.at[i].y + l.lineHeight) {
      if (onLine) break;  // past the line
      continue;
    }
    onLine = true;
    best = static_cast<int>(i);
    // The left half of a character gives its own index, the right half the next one, as a click
    // between two letters should. A point below the last line gives the end of the text.
    if (point.x < l.at[i].x + l.width[i] / 2) return best;
    best = static_cast<int>(i) + 1;
  }
  if (!onLine && y < l.at.front().y) return 0;
  return std::min(best, static_cast<int>(m_text.size()));
}

int CTemplateEdit::CaretIndex() const {
  CPoint caret(PosFromChar(m_caret));
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(0, &info) && info.hwndCaret == m_hWnd) GetCaretPos(&caret);
  // One pixel inward, so that the point lies inside the character after the caret and not on its
  // edge. With width 8 and the caret at 11, 12 is left of the middle at 15 and gives that
  // character.
  return CharFromPos(CPoint(caret.x + 1, caret.y + 1));
}

void CTemplateEdit::OnChar(UINT ch, UINT, UINT) {
  if (ch > 0x7F || !std::isxdigit(static_cast<int>(ch))) return;  // a letter of another script is no digit
  const int index = CaretIndex();
  for (int mark : m_marks) {
    // The marks are sorted, so once one lies beyond the caret none can match and the digit is
    // dropped.
    if (mark > index) return;
    if (mark != index) continue;
    m_text[static_cast<size_t>(mark)] = static_cast<char>(std::toupper(static_cast<int>(ch)));
    SetWindowText(m_text.c_str());
    Invalidate(FALSE);
    // Sent after the text has changed, because the parent's handler reads the new text during this
    // call. The handler may also destroy this window or set another template, so the window is
    // tested afterwards and the loop over the marks is not resumed.
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
    // On to the next character, whether or not Shift is still held for the digit.
    if (GetSafeHwnd()) MoveCaret(index + 1);
    return;
  }
}

void CTemplateEdit::OnKeyDown(UINT key, UINT, UINT) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_LEFT:
      if (!shift) MoveCaret(m_caret - 1);
      break;
    case VK_RIGHT:
      if (!shift) MoveCaret(m_caret + 1);
      break;
    case VK_HOME:
    case VK_END: {
      const CPoint at = PosFromChar(m_caret);
      // Keeps the caret's own height and goes to the far left or far right, so hit testing stays
      // on the current line.
      MoveCaret(CharFromPos(CPoint(key == VK_HOME ? 0 : 0x7FFF, at.y)));
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      const CPoint at = PosFromChar(m_caret);
      const int line = Measure().lineHeight;
      const int y = at.y + (key == VK_UP ? -line : line);
      if (y >= -m_topLine * line) MoveCaret(CharFromPos(CPoint(at.x, y)));
      break;
    }
    default:  // Delete and every other key change nothing
      break;
  }
}

void CTemplateEdit::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  MoveCaret(CharFromPos(point));
}

void CTemplateEdit::MoveCaret(int index) {
  m_caret = std::clamp(index, 0, static_cast<int>(m_text.size()));
  // The caret's line kept in view.
  const Layout l = Measure();
  CRect client;
  GetClientRect(&client);
  const int line = (l.at[static_cast<size_t>(m_caret)].y - kInset) / l.lineHeight;
  const int lines = std::max(1, (client.Height() - 2 * kInset) / l.lineHeight);
  const int top = std::clamp(m_topLine, line - lines + 1, line);
  if (top != m_topLine) {
    m_topLine = top;
    Invalidate(FALSE);
  }
  PlaceCaret();
}

void CTemplateEdit::PlaceCaret() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // SetCaretPos moves whatever caret the thread has, so it is called only while that caret belongs
  // to this window.
  if (!GetGUIThreadInfo(0, &info) || info.hwndCaret != m_hWnd) return;
  const CPoint at = PosFromChar(m_caret);
  SetCaretPos(at.x, at.y);
}

void CTemplateEdit::OnSetFocus(CWnd*) {
  // Windows keeps one caret per message queue, so it is created on gaining focus and destroyed on
  // losing it.
  CreateCaret(m_hWnd, nullptr, 1, Measure().lineHeight);
  PlaceCaret();
  ShowCaret(m_hWnd);
}

void CTemplateEdit::OnKillFocus(CWnd*) { DestroyCaret(); }

// A new width wraps the text differently, so the same index can fall on another line and may need
// scrolling to.
void CTemplateEdit::OnSize(UINT, int, int) { MoveCaret(m_caret); }

void CTemplateEdit::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
  dc.Draw3dRect(&client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  CFont* old = m_font ? dc.SelectObject(m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  const Layout l = Measure();
  const int skip = m_topLine * l.lineHeight;
  // Moves forward together with i, which works because the marks are sorted.
  size_t mark = 0;
  for (size_t i = 0; i < m_text.size(); ++i) {
    while (mark < m_marks.size() && m_marks[mark] < static_cast<int>(i)) ++mark;
    const int y = l.at[i].y - skip;
    // The top visible line lands exactly on kInset, so a smaller y belongs to a line scrolled
    // away.
    if (y < kInset) continue;  // lines above the scroll position
    if (y >= client.bottom - kInset) break;
    const bool marked = mark < m_marks.size() && m_marks[mark] == static_cast<int>(i);
    dc.SetTextColor(marked ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    dc.TextOut(l.at[i].x, y, &m_text[i], 1);
  }
  if (old) dc.SelectObject(old);
}

}  // namespace entrybank
