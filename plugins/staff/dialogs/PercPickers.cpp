/*
 * Draws note heads from the music font in a menu and a drop-down list, and runs the small staff on
 * which a head is dragged to a position. The two owner-drawn lists turn an item's index into a
 * character through NoteHeadGlyph. The picker keeps a value and the head's pixel height together,
 * y being 5 * value + 5. A mouse press starts a message loop of its own that ends with the
 * release; the picker then posts WM_PB_EDITDONE to its parent, and the value is read through
 * GetValue.
 */
#include "plugins/staff/dialogs/PercPickers.h"

#include <algorithm>

#include "platform/afx/ui/FontResources.h"
#include "platform/afx/ui/MessageLoop.h"

IMPLEMENT_DYNCREATE(CPercPbMenu, CMenu)

void MakeGlyphFont(CFont& font) {
  font.CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH,
                  "ZVmusic3");
}

namespace {
// The index into this table is what cells, notes and files store for a head, so reordering it
// changes the heads of existing sets. Index 3, for example, draws character 95.
constexpr int kGlyphs[kNoteHeadGlyphCount] = {72, 93, 94, 95, 67, 68, 69, 70, 90, 92};
constexpr int kNoteHead = 72, kClef = 87;

void DrawGlyph(CDC* dc, int glyph, CRect rect) {
  const char text[2] = {static_cast<char>(glyph), 0};
  dc->DrawText(text, 1, &rect, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}
}  // namespace

int NoteHeadGlyph(int index) { return index >= 0 && index < kNoteHeadGlyphCount ? kGlyphs[index] : 0; }

void CPercPbMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  CFont font;
  MakeGlyphFont(font);
  const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  const COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
  const COLORREF oldText = dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  const COLORREF oldBack = dc->SetBkColor(back);
  CFont* old = dc->SelectObject(&font);
  CRect item(dis->rcItem);
  dc->FillSolidRect(&item, back);
  if (const int glyph = NoteHeadGlyph(static_cast<int>(dis->itemID)))
    DrawGlyph(dc, glyph, CRect(item.left - 2, item.top + 3, item.right, item.bottom));
  if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&item);
  // The local font must leave the DC before its destructor deletes it.
  dc->SelectObject(old);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

void CPercPbMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemWidth = 20; }

void CGlyphCombo::DrawItem(LPDRAWITEMSTRUCT dis) {
  // An entry without a head of the table (an empty field) is left as it stands.
  const int glyph = NoteHeadGlyph(static_cast<int>(dis->itemID));
  if (!glyph) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CFont font;
  MakeGlyphFont(font);
  CFont* old = dc->SelectObject(&font);
  const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
  CRect item(dis->rcItem);
  dc->FillSolidRect(&item, RGB(255, 255, 255));
  const int left = (dis->itemState & ODS_COMBOBOXEDIT) ? item.left - 1 : item.left;
  DrawGlyph(dc, glyph, CRect(left, item.top + 3, item.right, item.bottom));
  if (dis->itemState & ODS_SELECTED) dc->InvertRect(&item);
  if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&item);
  dc->SelectObject(old);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

void CGlyphCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  CRect r;
  GetWindowRect(&r);
  // A window 124 pixels high gives entries of 20; at 105 or less the height stays at 1.
  mis->itemHeight = static_cast<UINT>(std::max(r.Height() - 104, 1));
}

BEGIN_MESSAGE_MAP(CStaffPositionPicker, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStaffPositionPicker::CStaffPositionPicker() {
  m_font.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, OUT_TT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH,
                    "ZVmusic3");
}

CStaffPositionPicker::~CStaffPositionPicker() {
  // A drag loop may still be running further up the stack; clearing its flag tells it not to touch
  // this object again.
  if (m_alive) *m_alive = false;
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStaffPositionPicker::Create(DWORD style, const RECT& rect, CWnd* parent) {
  return CreateEx(0, nullptr, nullptr, style, rect, parent, 0);
}

void CStaffPositionPicker::SetValue(int value) {
  m_nValue = value;
  m_noteX = 35;
  // Value 4 puts the head at y 25, the top staff line. This also works before the window exists;
  // only the repaint is skipped.
  m_noteY = 5 * value + 5;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CStaffPositionPicker::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  const char head[2] = {static_cast<char>(kNoteHead), 0}, clef[2] = {static_cast<char>(kClef), 0};
  dc.TextOut(m_noteX - 12, m_noteY - 5, head, 1);
  auto line = [&](int x1, int x2, int y) {
    dc.MoveTo(x1, y);
    dc.LineTo(x2, y);
  };
  line(20, 40, 5);
  line(20, 40, 15);
  // Lines at y 25 to 65 are the values 4, 6, 8, 10 and 12; the odd values between them are the
  // spaces.
  for (int y = 25; y <= 65; y += 10) line(client.left, client.right, y);
  line(20, 40, 75);
  dc.TextOut(0, 35, clef, 1);
  dc.SelectObject(old);
}

void CStaffPositionPicker::SnapTo(int y) {
  CRect client;
  GetClientRect(&client);
  // Division rounds down for negative y too. A y of 47 gives step 9, value 8 and a head drawn at
  // 45; everything above y 10 gives value 0.
  const int step = y >= 0 ? y / 5 : -((-y + 4) / 5);
  // There is no upper limit here: the group grid shows a value past 14 as "---", and the setting
  // dialog's OnOK stores it as 15.
  m_nValue = std::max(step - 1, 0);
  m_noteY = 5 * m_nValue + 5;
  // A head on or past the bottom edge would not be seen.
  if (m_noteY >= client.bottom) m_noteY = client.bottom - 5;
  Invalidate(FALSE);
  UpdateWindow();
}

void CStaffPositionPicker::OnLButtonDown(UINT nFlags, CPoint point) {
  m_noteX = 35;
  m_noteY = point.y;
  Invalidate(FALSE);
  UpdateWindow();
  SetCapture();
  m_tracking = TRUE;
  // The grid may close the picker from a message the loop dispatches.
  bool alive = true;
  m_alive = &alive;
  CPoint end = point;
  MSG msg{};
  while (m_tracking && ::GetMessage(&msg, nullptr, 0, 0)) {
    switch (msg.message) {
      case WM_MOUSEMOVE: {
        CPoint p;
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        // With the mouse captured, coordinates can be negative, so the words are sign-extended
        // through short.
        if (msg.hwnd == GetSafeHwnd()) p = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
        SnapTo(p.y);
        break;
      }
      case WM_KEYDOWN: case WM_KEYUP: case WM_TIMER: case WM_RBUTTONUP: case WM_CAPTURECHANGED:
        break;
      case WM_LBUTTONUP:
        end = msg.hwnd == GetSafeHwnd() ? CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))) : end;
        m_tracking = FALSE;
        break;
      default:
        ::DispatchMessage(&msg);
        break;
    }
    // This test comes before any use of a member, because a dispatched message may have deleted
    // the picker.
    if (!alive) return;
    if (!GetSafeHwnd()) break;
  }
  m_alive = nullptr;
  if (!GetSafeHwnd()) return;
  m_tracking = FALSE;
  ReleaseCapture();
  SnapTo(end.y);
  // Posted, not sent, so that the grid reacts after this handler is done with the object; 1 means
  // commit.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_PB_EDITDONE, 1, 0);
  CWnd::OnLButtonDown(nFlags, point);
}

void CStaffPositionPicker::OnKillFocus(CWnd* pNewWnd) {
  CWnd::OnKillFocus(pNewWnd);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_PB_EDITDONE, 0, 0);
}

void CStaffPositionPicker::OnDestroy() {
  m_tracking = FALSE;
  m_font.DeleteObject();
  CWnd::OnDestroy();
}
