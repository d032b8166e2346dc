/*
 * Draws and runs the value controls of the panel pages, with pictures taken from the module's
 * bitmap resources. In a slider group a value is a whole count of steps. Typing, dragging and the
 * arrow buttons reach the group, which brings the number box and the slider to the same count, and
 * the equality tests on both sides end the calls between them. The pattern editor, the switch and
 * the note selector keep their own state and post messages to the parent window. The pictures
 * render into a cached bitmap and do so again only when marked dirty.
 */
#include "kadel/ui/PageCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "kadel/ui/KadelDib.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/win32/Kernel.h"

namespace zep::kadel::ui {

namespace {

// The first shows while a control is held down, the second while the pointer is over a part that
// can be pressed. ShowModuleCursor(0) gives the plain arrow elsewhere.
constexpr UINT kCursorPressed = 5051, kCursorPressable = 5052;

// Rounds halves up, as the controls' pixel and value maps do.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A point strictly inside a rectangle given by its corner and size.
bool StrictlyInside(const CRect& r, CPoint p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; }

// Lets the setters run before the window is created: the new state is stored and only the repaint
// is left out. Whether the background is erased is still the caller's choice.
void NoFlickerInvalidate(CWnd* w, BOOL erase) {
  if (w->GetSafeHwnd()) w->Invalidate(erase);
}

// The note values of the selectors (ticks at 480 to the quarter), by kind.
struct NoteEntry {
  // The name follows from the length: a plain number is a fraction of the whole note, a dot adds
  // half and /3 takes two thirds. So 4 is 480 ticks, 4. is 720 and 4/3 is 320. Lengths below zero
  // occur in kListB and carry the minus sign in their name.
  int ticks;
  const char* name;
};
// An entry's position is its index everywhere: in the lookups, in the drop-down list and in the
// picture strips. Moving or inserting an entry therefore needs the strips changed in the same way.
constexpr NoteEntry kListC[] = {{80, "16/3"}, {120, "16"}, {160, "8/3"}, {240, "8"},   {320, "4/3"},
                                {480, "4"},   {640, "2/3"}, {960, "2"},  {1280, "1/3"}, {1920, "1"}};
// Not sorted by length: 180 stands before 160, 360 before 320, 720 before 640 and 1440 before
// 1280. A lookup by ticks has to scan and must not become a binary search.
constexpr NoteEntry kListA[] = {{80, "16/3"}, {120, "16"},  {180, "16."}, {160, "8/3"}, {240, "8"},
                                {360, "8."},  {320, "4/3"}, {480, "4"},   {720, "4."},  {640, "2/3"},
                                {960, "2"},   {1440, "2."}, {1280, "1/3"}, {1920, "1"}, {2880, "1."}};
// Runs in rising order from -960 to 960, with the real entry 0 at index 11.
constexpr NoteEntry kListB[] = {{-960, "-2"},  {-720, "-4."}, {-640, "-2/3"}, {-480, "-4"}, {-360, "-8."},
                                {-320, "-4/3"}, {-240, "-8"}, {-180, "-16."}, {-160, "-8/3"}, {-120, "-16"},
                                {-90, "-32."}, {0, "0"},      {90, "32."},    {120, "16"},   {160, "8/3"},
                                {180, "16."},  {240, "8"},    {320, "4/3"},   {360, "8."},   {480, "4"},
                                {640, "2/3"},  {720, "4."},   {960, "2"}};

// A view of one of the constant tables above; it owns nothing.
struct NoteList {
  const NoteEntry* entries;
  int count;
};

// Kinds 1 and 2 share one table, so their indices mean the same lengths, but each has its own
// picture strips. An unknown kind gives a count of 0, which makes the index tests and loops of the
// callers fail without a test of their own.
NoteList ListOf(int kind) {
  switch (kind) {
    case 1:
    case 2: return {kListC, static_cast<int>(std::size(kListC))};
    case 3: return {kListA, static_cast<int>(std::size(kListA))};
    case 4: return {kListB, static_cast<int>(std::size(kListB))};
    default: return {nullptr, 0};
  }
}

}  // namespace

// Gives 0 by 0 for id 0 or a bitmap that cannot be loaded, so layout code can use the result
// unchecked.
CSize ModuleBitmapSize(UINT id) {
  CDib dib;
  return id && dib.AttachResource(id) ? dib.GetSize() : CSize(0, 0);
}

// The returned size serves the callers twice: the slider and the pattern editor take their
// measures from it, and the step button sees by a width of 0 that nothing was drawn and falls back
// to another picture.
CSize DrawModuleBitmap(CDC* dc, UINT id, int x, int y) {
  CDib dib;
  if (!id || !dc || !dib.AttachResource(id)) return CSize(0, 0);
  const CSize size = dib.GetSize();
  dib.Draw(dc, x, y, 0, 0, size.cx, size.cy);
  return size;
}

void ShowModuleCursor(UINT id) {
  HCURSOR c = nullptr;
  if (!id) c = ::LoadCursor(nullptr, IDC_ARROW);
  else if (AfxGetApp()) c = AfxGetApp()->LoadCursor(id);
  // Passing null to SetCursor would make the pointer vanish, so a cursor that did not load leaves
  // the present one in place.
  if (c) ::SetCursor(c);
}

int NoteKindCount(int kind) { return ListOf(kind).count; }

// An index outside the list gives 0 ticks. For kind 4 that is also the length of a real entry, so
// there the result alone does not tell a bad index.
int NoteKindTicks(int kind, int index) {
  const NoteList l = ListOf(kind);
  return index >= 0 && index < l.count ? l.entries[index].ticks : 0;
}

const char* NoteKindName(int kind, int index) {
  const NoteList l = ListOf(kind);
  return index >= 0 && index < l.count ? l.entries[index].name : "";
}

// Finds exact lengths only and does not look for the nearest one: 360 ticks is index 5 for kind 3
// and -1 for kind 1, which has no dotted values.
int NoteKindIndex(int kind, int ticks) {
  const NoteList l = ListOf(kind);
  for (int i = 0; i < l.count; ++i)
    if (l.entries[i].ticks == ticks) return i;
  return -1;
}

// ---------------------------------------------------------------- typed and shown numbers

int TypedSteps(const CString& text, double step, bool leading) {
  // The result counts steps and not units: at step 0.1 the text 16.4 gives 164, at step 0.01 the
  // text 0.25 gives 25.
  const std::string s = text.str();
  int scale = 0;
  // The steps are compared exactly, so the constants 0.1 and 0.01 get the digit reading below. A
  // computed step that differs in its last bit, such as 0.3 - 0.2, goes through the division
  // instead.
  if (step == 0.1) scale = 10;
  else if (step == 0.01) scale = 100;
  if (!scale) {
    if (leading) return std::atoi(s.c_str());
    if (step == 0.0) return 0;
    const double v = std::strtod(s.c_str(), nullptr) / step;
    // strtod also reads inf and nan, and a huge number over a small step can run out of range;
    // none of these may be cast to int.
    if (!std::isfinite(v)) return 0;
    // Cut toward zero and held to the int range before the cast, because casting a double outside
    // that range is undefined.
    return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
  }
  // The digits themselves, so that 0.3 is three tenths and not a little less.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // The sign is kept apart because the whole part cannot carry it for values between -1 and 0:
  // -0.5 at step 0.1 reads as whole 0 and fraction 5, and becomes -5 only at the end.
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t whole = 0;
  // The cap of 2^40 keeps the later multiplications inside 64 bits however many digits are typed.
  // It is still far above INT32_MAX, so the last clamp yields the end of the int range.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) whole = std::min<int64_t>(whole * 10 + (s[i] - '0'), int64_t{1} << 40);
  int64_t fraction = 0;
  int digits = 0;
  // Digits past the ones the step can hold are read but dropped, not rounded: 0.19 at step 0.1
  // gives 1.
  const int wanted = scale == 10 ? 1 : 2;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (digits < wanted) {
        fraction = fraction * 10 + (s[i] - '0');
        ++digits;
      }
  // Digits that were not typed count as zeros: 2.5 at step 0.01 has fraction 5, which becomes 50,
  // and the result is 2 * 100 + 50 = 250.
  for (; digits < wanted; ++digits) fraction *= 10;
  const int64_t v = whole * scale + fraction;
  return static_cast<int>(std::clamp<int64_t>(negative ? -v : v, INT32_MIN, INT32_MAX));
}

CString FormatSteps(int value, double step, int minValue) {
  const double shown = value * step;
  // A range that reaches below zero shows a plus sign too: 5 steps of 0.1 read +0.5 with a minimum
  // of -10 and 0.5 with a minimum of 0. TypedSteps accepts the plus when the text comes back.
  const bool sign = minValue < 0;
  char text[64];
  if (step == 0.1) std::snprintf(text, sizeof text, sign ? "%+3.1lf" : "%3.1lf", shown);
  else if (step == 0.01) std::snprintf(text, sizeof text, sign ? "%+4.2lf" : "%4.2lf", shown);
  else {
    // Other steps show whole numbers, cut toward zero: 3 steps of 0.5 read 1.
    const double cut = std::isfinite(shown) ? std::clamp(std::trunc(shown), -2147483648.0, 2147483647.0) : 0.0;
    std::snprintf(text, sizeof text, sign ? "%+d" : "%d", static_cast<int>(cut));
  }
  return CString(text);
}

// ---------------------------------------------------------------- the in-place edit

BEGIN_MESSAGE_MAP(CKadelValueEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_KILLFOCUS()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CKadelValueEdit::CKadelValueEdit() { m_backBrush.CreateSolidBrush(m_backColor); }

void CKadelValueEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (EditKey(key) && m_box) {
    CString text;
    // Text and key have to be taken before the focus moves. SetFocus makes this edit lose the
    // focus at once, and the box answers that notice in EndEdit by reading the last key and
    // destroying the edit's window.
    GetWindowText(text);
    m_lastKey = static_cast<int>(key);
    m_box->SetFocus();
    // By now EndEdit has closed the edit, but it put the box pointer back before it returned, so
    // m_box can still be used here.
    m_box->SetValue(TypedSteps(text, m_box->GetStep(), true));
    return;
  }
  CEdit::OnKeyDown(key, repeat, flags);
}

void CKadelValueEdit::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (EditKey(key) && m_box) {
    // Stored before the focus moves, since EndEdit looks at it to tell Escape from the other keys.
    m_lastKey = static_cast<int>(key);
    m_box->SetFocus();
    return;
  }
  CEdit::OnKeyUp(key, repeat, flags);
}

void CKadelValueEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  // The box pointer is null while EndEdit destroys the window; without this test the focus loss
  // would ask for the end of the edit a second time.
  if (!m_box) return;
  NMHDR header{GetSafeHwnd(), CKadelValueBox::kEditId, NM_KILLFOCUS};
  // Sent and not posted: the box closes the edit inside this call, so nothing after it may count
  // on the edit's window.
  m_box->SendMessage(WM_NOTIFY, CKadelValueBox::kEditId, reinterpret_cast<LPARAM>(&header));
}

BOOL CKadelValueEdit::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }

HBRUSH CKadelValueEdit::CtlColor(CDC* dc) {
  if (dc) {
    dc->SetTextColor(m_textColor);
    dc->SetBkColor(m_backColor);
  }
  // Windows paints with the brush after this returns, so it has to be a member; a local one would
  // be deleted too early.
  return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
}

// ---------------------------------------------------------------- the number box

BEGIN_MESSAGE_MAP(CKadelValueBox, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEACTIVATE()
  ON_NOTIFY(NM_KILLFOCUS, CKadelValueBox::kEditId, &CKadelValueBox::OnEditDone)
  ON_NOTIFY(NM_RETURN, CKadelValueBox::kEditId, &CKadelValueBox::OnEditDone)
  ON_MESSAGE(WM_CTLCOLOREDIT, &CKadelValueBox::OnCtlColorEdit)
END_MESSAGE_MAP()

CKadelValueBox::~CKadelValueBox() {
  if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CKadelValueBox::Create(CSliderGroup* owner, CWnd* parent, const RECT& rect, UINT id, COLORREF back,
                            COLORREF text, CFont* displayFont, CFont* editFont, int bitmapId) {
  m_owner = owner;
  m_controlId = id;
  m_backColor = back;
  m_textColor = text;
  // The fonts are borrowed, like the owner, and must live as long as the box.
  m_displayFont = displayFont;
  m_editFont = editFont;
  m_bitmapId = bitmapId;
  m_edit.SetBox(this);
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CKadelValueBox::SetRange(int minValue, int maxValue, double step) {
  m_minValue = minValue;
  m_maxValue = maxValue;
  m_step = step;
  // The narrow font was fitted to the texts of the old range, so the next paint measures again.
  // The present value is not pulled into the new range here.
  m_fitted = false;
}

CFont* CKadelValueBox::ShownFont(CDC* dc) {
  if (!m_displayFont || !dc || !GetSafeHwnd()) return m_displayFont;
  // The outcome is remembered until the range changes. An empty narrow font means that the display
  // font fits or that no narrower one was found.
  if (m_fitted) return m_narrowFont.GetSafeHandle() ? &m_narrowFont : m_displayFont;
  // Set before the measuring, so that an attempt which ends early is not repeated at each paint.
  m_fitted = true;
  m_narrowFont.DeleteObject();
  CRect client;
  GetClientRect(&client);
  // Digits are of one width in the faces used: the ends of the range are the widest texts.
  const CString low = FormatSteps(m_minValue, m_step, m_minValue);
  // Both ends are formatted with the minimum as last argument, so that a range of -50 to 50 is
  // measured with the plus sign it will be shown with.
  const CString high = FormatSteps(m_maxValue, m_step, m_minValue);
  // One pixel at the right stays free, as the pages' own boxes leave it.
  const int room = client.Width() - 1;
  auto width = [&](CFont* font) {
    CFont* old = dc->SelectObject(font);
    const int cx = std::max(dc->GetTextExtent(low).cx, dc->GetTextExtent(high).cx);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    // The font leaves the device context before the measuring ends. A trial font is destroyed at
    // the end of its turn in the loop, and a font that is still selected must not be deleted.
    dc->SelectObject(old);
    return std::pair{cx, static_cast<int>(tm.tmAveCharWidth)};
  };
  const auto [natural, average] = width(m_displayFont);
  // The second test also keeps the division by the measured width away from zero.
  if (natural <= room || natural <= 0) return m_displayFont;
  LOGFONT lf{};
  if (!m_displayFont->GetLogFont(&lf)) return m_displayFont;
  // Narrower characters of the same height, from the proportion that should fit down to half.
  for (int w = std::max(1, average * room / natural); w >= std::max(1, average / 2); --w) {
    // With an average width of 8, a text of 60 pixels and room for 48, the search starts at 8 * 48
    // / 60 = 6 and ends at 4. If that is still too wide, the display font is used as it is.
    lf.lfWidth = w;
    CFont narrow;
    if (!narrow.CreateFontIndirect(&lf)) break;
    if (width(&narrow).first <= room) {
      // The handle is moved out of the local font, whose destructor would otherwise delete it.
      m_narrowFont.Attach(narrow.Detach());
      return &m_narrowFont;
    }
  }
  return m_displayFont;
}

void CKadelValueBox::SetValue(int v) {
  // The upper bound goes first, so with a reversed range the minimum wins.
  v = std::min(v, m_maxValue);
  v = std::max(v, m_minValue);
  // This ends the round trip: the owner's SetValue below calls back here with the same number.
  if (v == m_value) return;
  m_value = v;
  NoFlickerInvalidate(this, TRUE);
  // The parent is told before the owner passes the value on. Its handler already finds the new
  // number in the box, but the slider may still be at the old one.
  if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr) parent->SendMessage(WM_KADEL_VALUE_SET, 0, 0);
  if (m_owner) m_owner->SetValue(m_value);
}

void CKadelValueBox::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = mem.SelectObject(&bitmap);
  // All is drawn into a bitmap in memory and copied in one go, so the stages of the drawing never
  // reach the screen.
  mem.FillSolidRect(&client, m_backColor);
  DrawModuleBitmap(&mem, static_cast<UINT>(m_bitmapId & 0xFFFF), 0, 0);
  CFont* shown = ShownFont(&mem);
  CFont* oldFont = shown ? mem.SelectObject(shown) : nullptr;
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(m_textColor);
  CRect text = client;
  mem.DrawText(FormatValue(), &text, DT_SINGLELINE | DT_VCENTER);
  if (oldFont) mem.SelectObject(oldFont);
  // Posted, so the parent acts on it after this painting is over and not in the middle of it.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KADEL_VALUE_SHOWN, GetDlgCtrlID(), 0);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory device context, as it was declared later, and must
  // not be selected in it then.
  mem.SelectObject(old);
}

void CKadelValueBox::ShowCursorAt(CPoint point) {
  // An open edit covers the box, so the up and down cursors would promise a step that is not on
  // offer.
  if (m_edit.GetSafeHwnd()) {
    ShowModuleCursor(0);
    return;
  }
  CRect client;
  GetClientRect(&client);
  const bool upper = point.y <= client.Height() / 2;
  // Each pressed cursor has the id after its normal one: 5056 and 5057 for the upper half, 5058
  // and 5059 for the lower.
  ShowModuleCursor((upper ? 5056 : 5058) + (m_pressed ? 1 : 0));
}

void CKadelValueBox::OnLButtonDown(UINT, CPoint point) {
  SetCapture();
  m_last = point;
  m_pressed = 1;
  // Taking the focus also closes an edit that is still open, through its notice of the lost focus.
  SetFocus();
  ShowCursorAt(point);
}

void CKadelValueBox::OnMouseMove(UINT, CPoint point) {
  if (!m_pressed || point == m_last) return;
  if (m_dragMode != 2) {
    CRect client;
    GetClientRect(&client);
    // Once the pointer has left the box the mode stays at 2 until the release, even if the pointer
    // comes back.
    if (!client.PtInRect(point)) m_dragMode = 2;
    else ShowCursorAt(point);
  }
  m_last = point;
}

void CKadelValueBox::OnLButtonUp(UINT, CPoint) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  m_pressed = 0;
  // Runs before m_dragMode is cleared, while the mode still tells whether the pointer left the box
  // during the press.
  Step(0);
  m_dragMode = 0;
}

BOOL CKadelValueBox::OnSetCursor(CWnd*, UINT, UINT) {
  CPoint at;
  ::GetCursorPos(&at);
  // The message carries no position, so the pointer's place on the screen is asked for and
  // converted.
  ScreenToClient(&at);
  ShowCursorAt(at);
  // TRUE keeps the default handling from putting the class cursor back over the one just set.
  return TRUE;
}

BOOL CKadelValueBox::OnMouseWheel(UINT, short delta, CPoint) {
  // Only the direction counts: one message is one step, however large its delta.
  Step(delta > 0 ? 1 : -1);
  return TRUE;
}

int CKadelValueBox::OnMouseActivate(CWnd* top, UINT hit, UINT message) {
  SetFocus();
  return CWnd::OnMouseActivate(top, hit, message);
}

void CKadelValueBox::OnLButtonDblClk(UINT, CPoint) { BeginEdit(); }

void CKadelValueBox::BeginEdit() {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  m_pressed = 0;
  m_dragMode = 0;
  if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
  CRect client;
  GetClientRect(&client);
  if (!m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, client, this, kEditId)) return;
  m_edit.SetFocus();
  if (m_editFont) m_edit.SetFont(m_editFont, TRUE);
  m_edit.SetWindowText(FormatValue());
  // With the whole text selected, the first key typed replaces the old number.
  m_edit.SetSel(0, -1);
}

void CKadelValueBox::EndEdit() {
  // Both the focus loss and the return key lead here; whichever comes second finds no window and
  // does nothing.
  if (!m_edit.GetSafeHwnd()) return;
  CString text;
  m_edit.GetWindowText(text);
  const int lastKey = m_edit.LastKey();
  // Closing the edit takes its focus; the notice of that loss finds no edit any more.
  m_edit.SetBox(nullptr);
  m_edit.DestroyWindow();
  m_edit.SetBox(this);
  // Leaving the edit by a click elsewhere accepts the text; Escape drops it. SetValue then holds
  // the number to the range.
  if (lastKey != kKeyEscape) SetValue(TypedSteps(text, m_step, false));
  // SetValue does not repaint for an unchanged number, but the area the edit covered has to be
  // drawn in any case.
  NoFlickerInvalidate(this, TRUE);
}

LRESULT CKadelValueBox::OnCtlColorEdit(WPARAM dc, LPARAM edit) {
  // The edit asks as it is shown, before its object may know its window.
  if (::GetDlgCtrlID(reinterpret_cast<HWND>(edit)) != static_cast<int>(kEditId)) return Default();
  return reinterpret_cast<LRESULT>(m_edit.CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(dc))));
}

void CKadelValueBox::OnEditDone(NMHDR*, LRESULT* result) {
  EndEdit();
  if (result) *result = 0;
}

// ---------------------------------------------------------------- the control base

BEGIN_MESSAGE_MAP(CKadelCtrlButton, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

BOOL CKadelCtrlButton::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id) {
  m_rect = CRect(left, top, right, bottom);
  m_controlId = id;
  m_notify = parent;
  // BS_OWNERDRAW leaves the whole picture to DrawItem, which hands it to the derived class's Draw.
  return CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_rect, parent, id);
}

void CKadelCtrlButton::Show(int on) {
  if (!GetSafeHwnd()) return;
  EnableWindow(on);
  ShowWindow(on ? SW_SHOW : SW_HIDE);
  Invalidate(FALSE);
}

void CKadelCtrlButton::DrawItem(LPDRAWITEMSTRUCT dis) { Draw(CDC::FromHandle(dis->hDC)); }

void CKadelCtrlButton::Notify(int code) {
  if (!m_notify || !m_notify->GetSafeHwnd()) return;
  // The notice codes are negative numbers kept unsigned; the cast gives back the value that the
  // parent's message map compares with.
  NMHDR header{GetSafeHwnd(), m_controlId, static_cast<UINT>(code)};
  m_notify->SendMessage(WM_NOTIFY, m_controlId, reinterpret_cast<LPARAM>(&header));
}

void CKadelCtrlButton::TakeFocus() {
  if (CWnd::GetFocus() != this) SetFocus();
}

// The button's own press handling is not called, so Windows tracks no click for it. The derived
// controls follow the press themselves and report it in their own way.
void CKadelCtrlButton::OnLButtonDown(UINT, CPoint) { ShowModuleCursor(kCursorPressed); }
void CKadelCtrlButton::OnLButtonUp(UINT, CPoint) { ShowModuleCursor(kCursorPressable); }
// TRUE with no cursor set: the mouse handlers choose the cursor, and the default handling would
// replace it at each move.
BOOL CKadelCtrlButton::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

void CKadelCtrlButton::OnSetFocus(CWnd*) {
  Invalidate(FALSE);
  Notify(static_cast<int>(NM_SETFOCUS));
}

void CKadelCtrlButton::OnKillFocus(CWnd*) {
  Invalidate(FALSE);
  Notify(static_cast<int>(NM_KILLFOCUS));
}

void CKadelCtrlButton::OnRButtonUp(UINT, CPoint) { Notify(static_cast<int>(NM_RCLICK)); }

BOOL CKadelGroupCtrl::CreateWithBitmaps(CSliderGroup* owner, int left, int top, int right, int bottom, CWnd* parent,
                                        UINT id, int normal, int pressed, int third, int fourth) {
  m_owner = owner;
  // What each place means is up to the control. The step button uses the first for normal and the
  // second for pressed; the slider uses the first for its track, the second for the pressed thumb
  // and the third for the resting one.
  m_bitmapIds = {normal, pressed, third, fourth};
  // The Draw methods of the step button and the slider paint nothing unless this is 1.
  m_bitmapMode = 1;
  return Create(left, top, right, bottom, parent, id);
}

// ---------------------------------------------------------------- the step buttons

BEGIN_MESSAGE_MAP(CKadelStepButton, CKadelCtrlButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CKadelStepButton::StepOnce() {
  // Direction 0 is the up arrow and raises the value by one; any other lowers it.
  if (m_owner) m_owner->Step(m_direction == 0 ? 1 : -1);
}

void CKadelStepButton::OnLButtonDown(UINT, CPoint) {
  TakeFocus();
  SetCapture();
  m_pressed = 1;
  if (m_autoRepeat) {
    // This start value alone sets the delay before the repeat. A press released before 16 timer
    // periods have passed steps just once, on the release.
    m_repeatCount = -16;
    m_timerId = SetTimer(kRepeatTimer, kRepeatPeriod);
  }
  Invalidate(FALSE);
  m_active = 1;
  ShowModuleCursor(kCursorPressed);
}

void CKadelStepButton::OnTimer(UINT_PTR) {
  ++m_repeatCount;
  // The first repeat at the 16th tick, then every second tick up to 18, then every tick.
  if (m_repeatCount >= 0 && (m_repeatCount >= 20 || m_repeatCount % 2 == 0)) StepOnce();
}

void CKadelStepButton::OnLButtonUp(UINT, CPoint) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  Invalidate(FALSE);
  m_pressed = 0;
  // The timer has to stop with the press, or the value would go on running.
  if (m_timerId) {
    KillTimer(m_timerId);
    m_timerId = 0;
  }
  m_active = 0;
  // A plain click takes effect here and not on the press. The captured mouse brings the release
  // here from any place, so letting go outside the button steps too, and a held button steps once
  // more at its end.
  StepOnce();
  ShowModuleCursor(kCursorPressable);
}

void CKadelStepButton::OnLButtonDblClk(UINT flags, CPoint point) {
  // Windows turns the second press of a quick pair into a double click. Handled as a press, it
  // lets fast clicking count each time.
  SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

BOOL CKadelStepButton::OnSetCursor(CWnd*, UINT, UINT) {
  ShowModuleCursor(kCursorPressable);
  return TRUE;
}

void CKadelStepButton::Draw(CDC* dc) {
  if (m_bitmapMode != 1) return;
  // The down arrow names no pressed picture of its own: it keeps its normal one.
  if (!m_pressed || !DrawModuleBitmap(dc, static_cast<UINT>(m_bitmapIds[1]), 0, 0).cx)
    DrawModuleBitmap(dc, static_cast<UINT>(m_bitmapIds[0]), 0, 0);
}

// ---------------------------------------------------------------- the slider

BEGIN_MESSAGE_MAP(CKadelSlider, CKadelCtrlButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CKadelSlider::SetRange(int minValue, int maxValue) {
  m_minValue = minValue;
  m_maxValue = maxValue;
  // The slider goes to its lower end without telling the group. The group's next SetValue brings
  // it along even if the box holds that number already, because the slider is compared on its own
  // there.
  m_value = minValue;
}

void CKadelSlider::SetGeometry(int thumbX, int trackStart, int trackHeight, int trackLength) {
  // This is the middle of the thumb, not its left edge; Draw takes off half the width of the
  // picture.
  m_thumbX = thumbX;
  m_trackStart = trackStart;
  m_trackHeight = trackHeight;
  m_trackLength = trackLength;
}

void CKadelSlider::SetValue(int v) {
  if (v >= m_minValue && v <= m_maxValue) {
    m_value = v;
    const int span = m_maxValue - m_minValue;
    // With the track from 9 and 238 pixels long, the value 50 of 0 to 100 puts the thumb at 9 + 50
    // * 238 / 100 = 128. A range of a single value stays at the start and avoids the division by
    // zero.
    const double x = span ? m_trackStart + static_cast<double>(v - m_minValue) * m_trackLength / span : m_trackStart;
    m_thumbX = std::clamp(RoundHalfUp(x), m_trackStart, m_trackStart + m_trackLength);
    // The slider has its new value before the group is told, and the group is told only when it
    // differs, so the two do not call each other without end.
    if (m_owner && m_owner->GetIntValue() != v) m_owner->SetValue(v);
  } else if (m_owner && m_owner->GetIntValue() != m_value) {
    // Out of range: the group goes back to the slider's value. (Taking the slider's value as a
    // real value would, for any step but 1, ask the slider for an out-of-range value again.)
    m_owner->SetValue(m_value);
  }
  NoFlickerInvalidate(this, TRUE);
}

void CKadelSlider::MoveTo(int x) {
  // The captured mouse may be far outside the control during a drag, so the position is held to
  // the track.
  m_thumbX = std::clamp(x, m_trackStart, m_trackStart + m_trackLength);
  const double span = static_cast<double>(m_maxValue) - m_minValue;
  // The reverse of SetValue's map: on a track from 9 and 238 pixels long, x = 60 in a range of 0
  // to 100 gives 51 * 100 / 238 = 21.4, which rounds to 21.
  const double v = m_trackLength ? m_minValue + (m_thumbX - m_trackStart) * span / m_trackLength : m_minValue;
  m_value = std::clamp(RoundHalfUp(v), m_minValue, m_maxValue);
  // The group finds the slider at this value already and leaves it alone. A call of the slider's
  // SetValue would pull the thumb from the pointer to the value's own pixel.
  if (m_owner) m_owner->SetValue(m_value);
  // The ends of the track are the range's ends whatever the sum gave.
  if (m_thumbX == m_trackStart && m_value != m_minValue) {
    m_value = m_minValue;
    if (m_owner) m_owner->SetValue(m_value);
  } else if (m_thumbX == m_trackStart + m_trackLength && m_value != m_maxValue) {
    m_value = m_maxValue;
    if (m_owner) m_owner->SetValue(m_value);
  }
}

void CKadelSlider::OnLButtonDown(UINT, CPoint point) {
  TakeFocus();
  SetCapture();
  if (StrictlyInside(ThumbRect(), point)) {
    m_pressed = 1;
    ShowModuleCursor(kCursorPressed);
    m_last = point;
    Invalidate(FALSE);
    m_active = 1;
    return;
  }
  ShowModuleCursor(0);
  // A press beside the thumb makes it jump there but starts no drag: m_pressed stays 0, so moves
  // before the release change only the cursor.
  if (point.x == m_thumbX) return;
  MoveTo(point.x);
  Invalidate(TRUE);
}

void CKadelSlider::OnMouseMove(UINT, CPoint point) {
  if (!m_pressed) {
    ShowModuleCursor(StrictlyInside(ThumbRect(), point) ? kCursorPressable : 0);
    return;
  }
  // This zone decides only about the cursor; the drag goes on outside it.
  const int half = m_thumbWidth / 2;
  if (point.x >= m_trackStart - half && point.x <= m_trackStart + m_trackLength + half && point.y >= m_thumbTop &&
      point.y <= m_thumbTop + m_thumbHeight)
    ShowModuleCursor(kCursorPressed);
  // Moves up or down change nothing, so they cost no new value and no repaint.
  if (point.x == m_last.x) return;
  m_last.x = point.x;
  MoveTo(point.x);
  Invalidate(TRUE);
}

void CKadelSlider::OnLButtonUp(UINT, CPoint) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  Invalidate(FALSE);
  m_pressed = 0;
  m_active = 0;
  ShowModuleCursor(kCursorPressable);
}

void CKadelSlider::OnLButtonDblClk(UINT flags, CPoint point) {
  SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

bool CKadelSlider::Key(UINT key) {
  if (key == VK_LEFT || key == VK_RIGHT) {
    const int v = m_value + (key == VK_LEFT ? -1 : 1);
    if (m_owner && v >= m_minValue && v <= m_maxValue) m_owner->SetValue(v);
    // At the end of the range nothing moves: from 100 in 0 to 100 the right key asks for 101, the
    // group is not called and SetValue keeps 100.
    SetValue(v);
    return true;
  }
  // F2 is taken and does nothing; returning true keeps it from going any further.
  return key == VK_F2;
}

BOOL CKadelSlider::PreTranslateMessage(MSG* msg) {
  // Caught before the dialog's keyboard handling, which would use the arrow keys to move the focus
  // to another control.
  if (msg->message == WM_KEYDOWN && msg->hwnd == GetSafeHwnd() && Key(static_cast<UINT>(msg->wParam))) return TRUE;
  return CKadelCtrlButton::PreTranslateMessage(msg);
}

void CKadelSlider::Draw(CDC* dc) {
  if (m_bitmapMode != 1) return;
  const CSize track = DrawModuleBitmap(dc, static_cast<UINT>(m_bitmapIds[0]), 0, 0);
  m_trackHeight = track.cy;
  const UINT thumbId = static_cast<UINT>(m_pressed ? m_bitmapIds[1] : m_bitmapIds[2]);
  const CSize thumb = ModuleBitmapSize(thumbId);
  // How many pixels below the middle of the track the thumb sits, by style. A track 26 high and a
  // thumb 14 high in style 1 give (26 - 14) / 2 + 2 = 8.
  static constexpr int kBelow[] = {0, 2, 3};
  if (m_thumbStyle >= 0 && m_thumbStyle <= 2) m_thumbTop = (m_trackHeight - thumb.cy) / 2 + kBelow[m_thumbStyle];
  // Place and size come from the pictures just drawn and are kept for the mouse handling, which
  // therefore relies on the last drawing.
  m_thumbLeft = m_thumbX - thumb.cx / 2;
  m_thumbWidth = thumb.cx;
  m_thumbHeight = thumb.cy;
  DrawModuleBitmap(dc, thumbId, m_thumbLeft, m_thumbTop);
}

// ---------------------------------------------------------------- the slider group

BOOL CSliderGroup::Create(CWnd* parent, const RECT& rect, UINT id, COLORREF back, COLORREF text, CFont* displayFont,
                          CFont* editFont, int bitmapId, int gap, int style) {
  const CRect r(rect);
  const int mid = r.top + r.Height() / 2;
  if (!m_valueBox.Create(this, parent, CRect(r.left + 6, r.top, r.right, r.bottom), id, back, text, displayFont, editFont,
                         bitmapId))
    return FALSE;
  m_gap = gap;
  // The two arrows meet one pixel under the middle: for a middle of 32 the upper one covers 22 to
  // 33 and the lower one 33 to 44.
  m_upButton.CreateWithBitmaps(this, r.right, mid - 10, r.right + 18, mid + 1, parent, kUpId, 5050, 5049, 5050, 5050);
  m_upButton.SetAutoRepeat(1);
  m_upButton.SetDirection(0);
  m_downButton.CreateWithBitmaps(this, r.right, mid + 1, r.right + 18, mid + 12, parent, kDownId, 5048, 1, 5048, 5048);
  m_downButton.SetAutoRepeat(1);
  m_downButton.SetDirection(1);
  m_style = style;
  const int top = style == 0 ? mid - 10 : mid - 14;
  // The slider starts behind the 18 pixels of the arrows and the given gap.
  const int left = r.right + 18 + m_gap;
  struct Shape {
    int width, height;
    UINT id;
    int track;
  };
  static constexpr Shape kShapes[] = {{104, 22, 3022, 30002}, {256, 26, 3023, 178}, {299, 26, 3024, 180}};
  // Styles other than 0 and 1 take the third shape.
  const Shape& s = kShapes[style == 0 ? 0 : style == 1 ? 1 : 2];
  m_slider.CreateWithBitmaps(this, left, top, left + s.width, top + s.height, parent, s.id, s.track, 161, 159, 164);
  m_slider.SetAutoRepeat(1);
  // The margins match on both sides of the width in kShapes: 9 + 238 + 9 = 256 and 8 + 283 + 8 =
  // 299, so a change to one needs the other. Style 0 keeps the slider's default geometry.
  if (style == 1) m_slider.SetGeometry(9, 9, 5, 238);
  else if (style != 0) m_slider.SetGeometry(8, 8, 5, 283);
  m_slider.SetThumbStyle(style);
  return TRUE;
}

void CSliderGroup::SetRange(int minValue, int maxValue, double step) {
  m_valueBox.SetRange(minValue, maxValue, step);
  m_slider.SetRange(minValue, maxValue);
}

void CSliderGroup::SetRealValue(double v) {
  const double step = m_valueBox.GetStep();
  double q = step != 0.0 ? v / step : 0.0;
  // A value on a whole step (16.4 at 0.1) may divide to just below it (163.99999999999997):
  // it is that step, not the one below; other values truncate toward zero.
  if (std::isfinite(q) && std::fabs(q - std::round(q)) <= 1e-9 * std::max(1.0, std::fabs(q))) q = std::round(q);
  const int n = std::isfinite(q) ? static_cast<int>(std::clamp(std::trunc(q), -2147483648.0, 2147483647.0)) : 0;
  SetValue(n);
}

void CSliderGroup::SetValue(int n) {
  m_valueBox.SetValue(n);
  // An out-of-range number settles here: 500 in a range of 0 to 100 is cut to 100 by the box,
  // which brings the slider to 100 as well. The slider then refuses 500, sees that the group
  // agrees with it and stops.
  if (m_slider.GetValue() != n) m_slider.SetValue(n);
}

void CSliderGroup::Step(int d) {
  m_valueBox.Step(d);
  if (m_slider.GetValue() == m_valueBox.GetValue()) return;
  // The slider must not be asked for a value beyond its range, because it would then set the whole
  // group back to its own value.
  const int moved = std::clamp(m_slider.GetValue() + d, m_slider.GetMin(), m_slider.GetMax());
  if (moved != m_slider.GetValue()) m_slider.SetValue(moved);
}

void CSliderGroup::Show(int on) {
  if (m_valueBox.GetSafeHwnd()) {
    m_valueBox.ShowWindow(on ? SW_SHOW : SW_HIDE);
    m_valueBox.EnableWindow(on);
  }
  m_upButton.Show(on);
  m_downButton.Show(on);
  m_slider.Show(on);
}

// ---------------------------------------------------------------- the pattern editor

BEGIN_MESSAGE_MAP(CKadelPatternEdit, CKadelCtrlButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CKadelPatternEdit::Create(CWnd* parent, int left, int top, int right, int bottom, UINT id, int back, int leftTop,
                               int leftLower, int rightTop, int rightLower) {
  m_backId = back;
  m_leftTopId = leftTop;
  m_leftLowerId = leftLower;
  m_rightTopId = rightTop;
  m_rightLowerId = rightLower;
  m_drawEnabled = 1;
  // The handle sizes are read ahead of the first drawing so that the hit rectangles are right from
  // the start.
  m_leftTopSize = ModuleBitmapSize(static_cast<UINT>(leftTop));
  m_rightTopSize = ModuleBitmapSize(static_cast<UINT>(rightTop));
  PlaceHandles();
  return CKadelCtrlButton::Create(left, top, right, bottom, parent, id);
}

void CKadelPatternEdit::SetMode(int mode) {
  m_mode = mode;
  if (mode == 0 || mode == 1) {
    // Mode 0 has 24 cells and mode 1 has 16. A change opens the handles to the full range but
    // leaves the cells alone; each mode has its own array, so its pattern is there again on
    // return.
    m_rangeMax = mode == 0 ? 24.0 : 16.0;
    m_endValue = mode == 0 ? 24 : 16;
    m_rangeMin = 0.0;
    m_startValue = 0;
    m_leftPos = kTrackStart;
    m_rightPos = kTrackStart + kTrackLength;
    PlaceHandles();
  }
  NoFlickerInvalidate(this, FALSE);
}

// The handles' hit rectangles follow them at once, not only at the next drawing.
void CKadelPatternEdit::PlaceHandles() {
  // The offsets here must stay the same as those Draw uses for the upper handle pictures, or the
  // mouse would miss what is seen.
  m_leftRect = CRect(m_leftPos - 1, 53, m_leftPos - 1 + m_leftTopSize.cx, 53 + m_leftTopSize.cy);
  m_rightRect = CRect(m_rightPos - 10, 53, m_rightPos - 10 + m_rightTopSize.cx, 53 + m_rightTopSize.cy);
}

int CKadelPatternEdit::GetCell(int index) const {
  if (m_mode == 0 && index >= 0 && index < 24) return m_cells24[index];
  if (m_mode == 1 && index >= 0 && index < 16) return m_cells16[index];
  // Neither on nor off: the index or the mode names no cell.
  return 2;
}

void CKadelPatternEdit::SetCell(int index, int on) {
  if ((m_mode != 0 && m_mode != 1) || index < 0 || index >= Cells()) return;
  CellStates()[index] = on != 0;
  NoFlickerInvalidate(this, FALSE);
}

int CKadelPatternEdit::PosOf(int v) const {
  const double span = m_rangeMax - m_rangeMin;
  // A value of 6 in the 24-cell mode lies a quarter of the way along the track; ceil moves a
  // broken pixel to the right.
  const double x = span != 0.0 ? kTrackStart + (v - m_rangeMin) / span * kTrackLength : kTrackStart;
  return static_cast<int>(std::ceil(x));
}

void CKadelPatternEdit::SetStart(int v) {
  v = std::min(v, static_cast<int>(m_rangeMax) - 1);
  v = std::max(v, static_cast<int>(m_rangeMin));
  // The last bound wins and keeps one cell between the handles: with the end at 10, a start of 12
  // becomes 9. To move a range of 0 to 4 up to 8 to 12, set the end first, since SetStart(8) would
  // stop at 3.
  v = std::min(v, m_endValue - 1);
  m_startValue = v;
  m_leftPos = PosOf(v);
  PlaceHandles();
  NoFlickerInvalidate(this, FALSE);
}

void CKadelPatternEdit::SetEnd(int v) {
  v = std::min(v, static_cast<int>(m_rangeMax));
  v = std::max(v, static_cast<int>(m_rangeMin) + 1);
  // The mirror of SetStart: with the start at 6, an end of 3 becomes 7. To move a range down, set
  // the start first.
  v = std::max(v, m_startValue + 1);
  m_endValue = v;
  m_rightPos = PosOf(v);
  PlaceHandles();
  NoFlickerInvalidate(this, FALSE);
}

int CKadelPatternEdit::ValueOf(int pixels) const {
  // Takes pixels counted from the start of the track, not a position in the window: half the track
  // length gives 12 of 24.
  const double v = m_rangeMin + (m_rangeMax - m_rangeMin) * pixels / kTrackLength;
  return RoundHalfUp(std::clamp(v, m_rangeMin, m_rangeMax));
}

void CKadelPatternEdit::Draw(CDC* dc) {
  if (m_drawEnabled != 1) return;
  const CSize back = DrawModuleBitmap(dc, static_cast<UINT>(m_mode == 1 ? 181 : m_backId), 0, 0);
  m_backHeight = back.cy;
  const int* cells = m_mode == 1 ? m_cells16 : m_cells24;
  for (int i = 0; i < Cells(); ++i) {
    if (!cells[i]) continue;
    const CPoint p = CellPoint(i);
    DrawModuleBitmap(dc, 481, p.x, p.y);
    DrawModuleBitmap(dc, 479, p.x + 3, p.y);
  }
  m_leftTopSize = DrawModuleBitmap(dc, static_cast<UINT>(m_leftTopId), m_leftPos - 1, 53);
  DrawModuleBitmap(dc, static_cast<UINT>(m_leftLowerId), m_leftPos - 9, 70);
  m_rightTopSize = DrawModuleBitmap(dc, static_cast<UINT>(m_rightTopId), m_rightPos - 10, 53);
  PlaceHandles();
  DrawModuleBitmap(dc, static_cast<UINT>(m_rightLowerId), m_rightPos, 70);
}

void CKadelPatternEdit::OnLButtonDown(UINT, CPoint point) {
  TakeFocus();
  SetCapture();
  // Where the two handles overlap the left one wins, so one press never drags both.
  if (StrictlyInside(m_leftRect, point)) m_draggingLeft = 1;
  else if (StrictlyInside(m_rightRect, point)) m_draggingRight = 1;
  m_last = point;
  m_active = 1;
  ShowModuleCursor(kCursorPressed);
}

void CKadelPatternEdit::OnMouseMove(UINT, CPoint point) {
  if (!m_draggingLeft && !m_draggingRight) {
    ShowModuleCursor(StrictlyInside(m_leftRect, point) || StrictlyInside(m_rightRect, point) ? kCursorPressable : 0);
    return;
  }
  if (m_draggingLeft) {
    if (point.x < kTrackStart || point.x > kTrackStart + kTrackLength || point.y < m_leftRect.top ||
        point.y > m_leftRect.bottom) {
      ShowModuleCursor(0);
      return;
    }
    ShowModuleCursor(kCursorPressed);
    if (point.x == m_last.x) return;
    // m_last follows only the moves that are accepted. A drag that left the strip and comes back
    // makes up the whole distance at once.
    m_leftPos += point.x - m_last.x;
    m_last.x = point.x;
    // The handle stops 10 pixels short of the right one. The values stay as they were during the
    // drag and are worked out on the release.
    m_leftPos = std::max(std::min(m_leftPos, m_rightRect.left - 10), static_cast<int>(kTrackStart));
    PlaceHandles();
    Invalidate(FALSE);
    return;
  }
  if (point.x >= kTrackStart + 10 && point.x <= kTrackStart + kTrackLength && point.y >= m_rightRect.top &&
      point.y <= m_rightRect.bottom) {
    ShowModuleCursor(kCursorPressed);
    if (point.x == m_last.x) return;
    m_rightPos += point.x - m_last.x;
    m_last.x = point.x;
    m_rightPos = std::min(std::max(m_rightPos, m_leftRect.left + m_leftRect.Width() + 10),
                          static_cast<int>(kTrackStart + kTrackLength));
    PlaceHandles();
    Invalidate(FALSE);
  } else {
    ShowModuleCursor(0);
  }
}

void CKadelPatternEdit::OnLButtonUp(UINT, CPoint point) {
  TakeFocus();
  int* cells = CellStates();
  for (int i = 0; i < Cells(); ++i) {
    const CPoint p = CellPoint(i);
    // Each cell answers to a square of 8 by 8 pixels, both edges included, and flips on the
    // release and not on the press.
    if (point.x < p.x || point.x > p.x + 7 || point.y < p.y || point.y > p.y + 7) continue;
    cells[i] = !cells[i];
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KADEL_PATTERN_CELL, static_cast<WPARAM>(i), 0);
    break;
  }
  Invalidate(TRUE);
  const int n = m_mode == 1 ? 16 : 24;
  if (m_draggingLeft) {
    // Snaps to the nearest cell border. Were the track 240 pixels long with 24 cells, a handle 57
    // pixels in would give 24 * 57 / 240 + 0.5 = 6.2, cut to 6, so it lands at 60 and the value is
    // 6.
    const int snap = kTrackLength * static_cast<int>(n * (m_leftPos - kTrackStart) / static_cast<double>(kTrackLength) + 0.5) / n;
    m_leftPos = kTrackStart + snap;
    m_startValue = ValueOf(snap);
  }
  if (m_draggingRight) {
    // Measured from the right end, so that a handle near it gives exactly 0 and the value is the
    // full range with no rounding involved.
    const int back =
        kTrackLength * static_cast<int>(n * (kTrackStart + kTrackLength - m_rightPos) / static_cast<double>(kTrackLength) + 0.5) / n;
    m_rightPos = kTrackStart + kTrackLength - back;
    m_endValue = back == 0 ? static_cast<int>(m_rangeMax) : ValueOf(kTrackLength - back);
  }
  PlaceHandles();
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  Invalidate(FALSE);
  m_active = 0;
  CWnd* parent = GetParent();
  if (m_draggingLeft) {
    m_draggingLeft = 0;
    // Posted when the value, the handle and the drag flag are all final, so the parent's handler
    // reads a finished state.
    if (parent) parent->PostMessage(WM_KADEL_PATTERN_START, static_cast<WPARAM>(m_startValue), 0);
  }
  if (m_draggingRight) {
    m_draggingRight = 0;
    if (parent) parent->PostMessage(WM_KADEL_PATTERN_END, static_cast<WPARAM>(m_endValue), 0);
  }
}

// ---------------------------------------------------------------- the switch

BEGIN_MESSAGE_MAP(CKadelSwitch, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CKadelSwitch::Create(CWnd* parent, const RECT& rect, UINT id, int style) {
  if (!CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, id)) return FALSE;
  m_style = style;
  return TRUE;
}

void CKadelSwitch::OnLButtonDown(UINT, CPoint) {
  m_pressed = 1;
  SetCapture();
  ShowModuleCursor(kCursorPressed);
  Invalidate(FALSE);
}

void CKadelSwitch::OnLButtonUp(UINT, CPoint) {
  m_pressed = 0;
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  // A state other than 1 becomes 1. The place of the release is not looked at, so letting go
  // outside still switches.
  m_state = m_state != 1 ? 1 : 0;
  ShowModuleCursor(kCursorPressable);
  Invalidate(FALSE);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KADEL_SWITCHED, GetDlgCtrlID(), 0);
}

void CKadelSwitch::OnMouseMove(UINT, CPoint) { ShowModuleCursor(m_pressed ? kCursorPressed : kCursorPressable); }

void CKadelSwitch::DrawItem(LPDRAWITEMSTRUCT dis) {
  // One row per style, in the order on, pressed, off.
  static constexpr UINT kBitmaps[2][3] = {{5043, 5044, 5046}, {5116, 5115, 5114}};
  if (m_style != 0 && m_style != 1) return;
  const UINT* set = kBitmaps[m_style];
  DrawModuleBitmap(CDC::FromHandle(dis->hDC), m_pressed ? set[1] : m_state ? set[0] : set[2], 0, 0);
}

// ---------------------------------------------------------------- the note-value list

UINT NoteListBitmap(int kind) { return kind >= 1 && kind <= 4 ? 5139 + static_cast<UINT>(kind) : 0; }
// Kinds 1 to 4 give 5144 to 5147, next to the list strips at 5140 to 5143. Both have to hold their
// pictures in the order of the kind's table.
UINT NoteFaceBitmap(int kind) { return kind >= 1 && kind <= 4 ? 5143 + static_cast<UINT>(kind) : 0; }

CKadelNoteCombo::~CKadelNoteCombo() {
  // The window draws from the image list, so it goes first.
  if (GetSafeHwnd()) DestroyWindow();
  m_imageList.DeleteImageList();
}

BOOL CKadelNoteCombo::Create(CKadelNoteSelector* owner, const RECT& rect, CWnd* parent, UINT id, int kind) {
  m_owner = owner;
  m_kind = kind;
  if (!CComboBoxEx::Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, rect, parent, id)) return FALSE;
  const int count = NoteKindCount(kind);
  // The strip is cut into pictures 27 pixels wide, and pure red in it is transparent.
  m_imageList.Create(NoteListBitmap(kind), 27, count, RGB(255, 0, 0));
  SetImageList(&m_imageList);
  for (int i = 0; i < count; ++i) {
    COMBOBOXEXITEM item{};
    // The items have no text; an item is known by its index alone, which is also its picture.
    item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
    item.iItem = i;
    item.iImage = item.iSelectedImage = i;
    InsertItem(&item);
  }
  return TRUE;
}

BOOL CKadelNoteCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The list is a child of the page, so its notices arrive here by reflection and are passed to
  // the selector. TRUE keeps them from the page's own handling.
  if (message == WM_COMMAND && m_owner && m_owner->GetSafeHwnd()) {
    if (HIWORD(wParam) == CBN_SELCHANGE) {
      ShowWindow(SW_HIDE);
      m_owner->SendMessage(WM_KADEL_NOTE_PICKED, 0, 0);
      m_owner->Invalidate(TRUE);
      return TRUE;
    }
    if (HIWORD(wParam) == CBN_CLOSEUP) {
      m_owner->Invalidate(TRUE);
      return TRUE;
    }
  }
  return CComboBoxEx::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------- the note-value selector

BEGIN_MESSAGE_MAP(CKadelNoteSelector, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_KADEL_NOTE_PICKED, &CKadelNoteSelector::OnListPicked)
END_MESSAGE_MAP()

BOOL CKadelNoteSelector::Create(CWnd* parent, const RECT& rect, UINT id, int kind) {
  if (!CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, id)) return FALSE;
  m_parent = parent;
  m_place = rect;
  m_kind = kind;
  return TRUE;
}

// This is -1 for an unknown kind, which makes SetCurSel and OnListPicked refuse each index.
int CKadelNoteSelector::LargestIndex() const { return NoteKindCount(m_kind) - 1; }

void CKadelNoteSelector::SetCurSel(int index) {
  if (index < 0 || index > LargestIndex()) return;
  m_selection = index;
  NoFlickerInvalidate(this, TRUE);
}

// The list is built on the first press and is the selector's own, with its pictures.
CKadelNoteSelector::~CKadelNoteSelector() {
  if (m_list && m_list->GetSafeHwnd()) m_list->DestroyWindow();
}

void CKadelNoteSelector::BuildList() {
  if (m_list || !m_parent) return;
  // Under the selector as the panel is scrolled now; a later scroll leaves it there.
  CPoint scroll(0, 0);
  if (auto* view = dynamic_cast<CScrollView*>(m_parent)) scroll = view->GetScrollPosition();
  // The selector's place is kept in unscrolled page coordinates, while a child window is placed in
  // the visible ones: a top of 300 with the page scrolled by 120 gives 180.
  const int left = m_place.left - scroll.x, top = m_place.top - scroll.y;
  m_list = std::make_unique<CKadelNoteCombo>();
  if (!m_list->Create(this, CRect(left, top - 10, left + 50, top + 190), m_parent, kListId, m_kind)) {
    // Dropped after a failure, so that the next press tries again.
    m_list.reset();
    return;
  }
  m_list->SetCurSel(m_selection);
}

void CKadelNoteSelector::Pick(int index) {
  BuildList();
  if (!m_list) return;
  // A combo box sends no selection notice when it is set from code, so the message follows by
  // hand. The index must be set before it, as OnListPicked reads it back from the list.
  m_list->SetCurSel(index);
  SendMessage(WM_KADEL_NOTE_PICKED, 0, 0);
  NoFlickerInvalidate(this, TRUE);
}

LRESULT CKadelNoteSelector::OnListPicked(WPARAM, LPARAM) {
  const int pick = m_list ? m_list->GetCurSel() : -1;
  if (pick >= 0 && pick <= LargestIndex()) m_selection = pick;
  NoFlickerInvalidate(this, TRUE);
  return 0;
}

void CKadelNoteSelector::OnLButtonDown(UINT, CPoint point) {
  SetCapture();
  if (InArrow(point)) {
    m_arrowPressed = 1;
    // The press is shown with the cursors for two waits of 100 ms before the list opens; the
    // window handles no messages meanwhile.
    ShowModuleCursor(kCursorPressed);
    ::Sleep(100);
    ShowModuleCursor(kCursorPressable);
    ::Sleep(100);
    BuildList();
    if (m_list) {
      // The list takes the mouse from the pressed selector; only its drop-down is seen.
      if (CWnd::GetCapture() == this) ::ReleaseCapture();
      m_list->ShowWindow(SW_HIDE);
      m_list->ShowDropDown(TRUE);
    }
  }
  Invalidate(FALSE);
}

void CKadelNoteSelector::OnLButtonUp(UINT, CPoint point) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  if (InArrow(point)) ShowModuleCursor(kCursorPressable);
  m_arrowPressed = 0;
  Invalidate(FALSE);
}

void CKadelNoteSelector::OnLButtonDblClk(UINT flags, CPoint point) {
  SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CKadelNoteSelector::OnMouseMove(UINT, CPoint point) {
  ShowModuleCursor(!InArrow(point) ? 0 : m_arrowPressed ? kCursorPressed : kCursorPressable);
}

void CKadelNoteSelector::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  DrawModuleBitmap(dc, 5137, 0, 0);
  if (m_arrowPressed) {
    // The press is shown once: the list's drop-down takes the release.
    DrawModuleBitmap(dc, 155, 32, 0);
    m_arrowPressed = 0;
    ShowModuleCursor(0);
  }
  if (m_selection != -1) {
    // The chosen value's picture from the kind's face strip.
    CDib faces;
    // The strip holds faces of 27 by 16 pixels side by side in table order: selection 3 starts at
    // 81.
    if (faces.AttachResource(NoteFaceBitmap(m_kind))) faces.Draw(dc, 4, 3, 27 * m_selection, 0, 27, 16);
  }
  // Goes out with every drawing and not only after a change of the value.
  if (m_parent && m_parent->GetSafeHwnd()) m_parent->PostMessage(WM_KADEL_NOTE_SHOWN, GetDlgCtrlID(), 0);
}

// ---------------------------------------------------------------- pictures

BEGIN_MESSAGE_MAP(CKadelPicture, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKadelPicture::~CKadelPicture() {
  if (m_memDC) {
    // The bitmap has to leave the device context before either is deleted.
    if (m_oldBitmap) m_memDC->SelectObject(m_oldBitmap);
    delete m_memDC;
  }
  delete m_memBitmap;
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CKadelPicture::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CKadelPicture::RedrawNow() {
  if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CKadelPicture::SetBitmap(int id, int redraw) {
  m_bitmapId = id;
  // Without a redraw only the id is stored. Later paints go on copying the cached picture until
  // something marks it dirty.
  if (!redraw) return;
  m_dirty = redraw;
  RedrawNow();
}

void CKadelPicture::Render(CDC* dc) {
  // Id 0 means no bitmap; DrawPlain then makes the picture, and the graph panel puts its curve
  // there.
  if (m_bitmapId) DrawBitmap(dc);
  else DrawPlain(dc);
}

void CKadelPicture::DrawBitmap(CDC* dc) { DrawModuleBitmap(dc, static_cast<UINT>(m_bitmapId), 0, 0); }

void CKadelPicture::DrawPlain(CDC* dc) {
  const CRect r = m_clientRect;
  dc->FillSolidRect(&r, m_backColor);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&white);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.right - 1, r.top);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.left, r.bottom - 1);
  dc->SelectObject(&black);
  dc->MoveTo(r.left, r.bottom - 1);
  dc->LineTo(r.right - 1, r.bottom - 1);
  dc->MoveTo(r.right - 1, r.top);
  // LineTo leaves out its end point: the bottom line stops before the corner, and this line, run
  // to r.bottom, fills it.
  dc->LineTo(r.right - 1, r.bottom);
  dc->SelectObject(old);
}

void CKadelPicture::OnPaint() {
  CPaintDC paint(this);
  // The cache is made at the first paint, in the size the window has then, and is kept from there
  // on.
  if (!m_memDC && !m_memBitmap) {
    GetClientRect(&m_clientRect);
    m_blitRect = m_clientRect;
    m_memDC = new CDC;
    m_memDC->CreateCompatibleDC(&paint);
    m_memBitmap = new CBitmap;
    m_memBitmap->CreateCompatibleBitmap(&paint, m_clientRect.Width(), m_clientRect.Height());
    m_oldBitmap = m_memDC->SelectObject(m_memBitmap);
  }
  // Uncovering the window only copies the cache; the picture is worked out again just when it
  // changed.
  if (m_dirty && m_memDC) {
    Render(m_memDC);
    m_dirty = 0;
  }
  if (!m_memDC) return;
  paint.BitBlt(m_blitRect.left, m_blitRect.top, m_blitRect.Width(), m_blitRect.Height(), m_memDC, 0, 0, SRCCOPY);
  // Drawn on the window and not into the cache, so it can change without a new rendering.
  DrawOverlay(&paint);
}

void CKadelGraphPanel::DrawPlain(CDC* dc) {
  if (m_drawer && m_curveType >= 0) m_drawer->DrawGraph(dc, m_clientRect, m_curveType, m_curveKind, m_argA, m_argB);
}

bool CKadelSwingPicture::SecondNote(int value, int* offset, int* beam) {
  // Both results run on without a jump at 50: value 0 gives offset 13, 25 gives 21, 50 gives 29
  // and 100 gives 49, with the beam 2 wider each time. Outside 0 to 100 the results are not set
  // and only the background is drawn.
  if (value < 0 || value > 100) return false;
  if (value < 50) {
    *offset = RoundHalfUp(13 + 0.32 * value);
    *beam = RoundHalfUp(15 + 0.32 * value);
  } else if (value == 50) {
    *offset = 29;
    *beam = 31;
  } else {
    *offset = RoundHalfUp(29 + 0.4 * (value - 50));
    *beam = RoundHalfUp(31 + 0.4 * (value - 50));
  }
  return true;
}

void CKadelSwingPicture::SetValue(int v) {
  if (v == m_value) return;
  m_value = v;
  m_dirty = 1;
  RedrawNow();
}

namespace {

// A bitmap of the module copied into `dc` through a scratch bitmap of its size: with `rop` at
// (x, y), stretched to `width` when that is not 0.
void BlitModuleBitmap(CDC* dc, UINT id, int x, int y, DWORD rop, int width = 0) {
  CDib dib;
  if (!dib.AttachResource(id)) return;
  const CSize size = dib.GetSize();
  CDC temp;
  temp.CreateCompatibleDC(dc);
  CBitmap bits;
  bits.CreateCompatibleBitmap(dc, size.cx, size.cy);
  CBitmap* old = temp.SelectObject(&bits);
  // The bitmap goes through a scratch device context because the raster operations and the
  // stretching work from one.
  dib.Draw(&temp, 0, 0, 0, 0, size.cx, size.cy);
  if (width) dc->StretchBlt(x, y, width, size.cy, &temp, 0, 0, size.cx, size.cy, rop);
  else dc->BitBlt(x, y, size.cx, size.cy, &temp, 0, 0, rop);
  temp.SelectObject(old);
}

}  // namespace

void CKadelSwingPicture::DrawBitmap(CDC* dc) {
  CKadelPicture::DrawBitmap(dc);
  int offset = 0, beam = 0;
  if (!SecondNote(m_value, &offset, &beam)) return;
  // The second note has one drawing below 50, one at 50 and one above. In each set the image is
  // the id before the mask and the beam the id after it.
  const UINT secondMask = m_value < 50 ? 186 : m_value == 50 ? 189 : 192;
  const UINT beamId = m_value < 50 ? 187 : m_value == 50 ? 190 : 193;
  // Each note through its mask (its image is the resource before it), so the background shows
  // around it; the beam stretched from the first note's stem to the second's.
  for (int k = 0; k < 8; ++k) {
    const int first = 70 + 62 * k;
    for (auto [mask, x] : {std::pair<UINT, int>{184, first}, {secondMask, first + offset}}) {
      // The order matters: the mask first blackens the note's shape and keeps the rest, then the
      // image is added into the black.
      BlitModuleBitmap(dc, mask, x, 4, SRCAND);
      BlitModuleBitmap(dc, mask - 1, x, 4, SRCPAINT);
    }
    BlitModuleBitmap(dc, beamId, 80 + 62 * k, 4, SRCCOPY, beam);
  }
}

void CKadelLevelBar::SetRange(int minValue, int maxValue) {
  m_min = minValue;
  m_max = maxValue;
  // Makes the next SetValue draw again even when the number is the same, as its share of the range
  // has changed.
  m_rangeDirty = 1;
}

void CKadelLevelBar::SetDirection(int direction) {
  m_direction = direction;
  m_rangeDirty = 1;
}

void CKadelLevelBar::SetValue(int v) {
  if (v == m_value && !m_rangeDirty) return;
  // The inner max keeps the bounds in order when the range is reversed; clamp is undefined for a
  // lower bound above the upper.
  m_value = std::clamp(v, m_min, std::max(m_min, m_max));
  m_rangeDirty = 0;
  m_dirty = 1;
  RedrawNow();
}

CRect CKadelLevelBar::Cover(const CRect& client) const {
  // The bitmap shows the full bar and the cover hides the part not reached. In direction 0, with a
  // height of 80 and the value 25 of 0 to 100, the upper 60 pixels are covered and the lowest 20
  // seen. An empty range covers the whole bar.
  const double f = m_max != m_min ? static_cast<double>(m_value - m_min) / (m_max - m_min) : 0.0;
  if (m_direction == 0)
    return CRect(client.left, client.top, client.right, client.bottom - static_cast<int>(f * client.Height() + 0.5));
  if (m_direction == 1)
    return CRect(client.left + static_cast<int>(f * client.Width() + 0.5), client.top, client.right, client.bottom);
  return CRect(0, 0, 0, 0);
}

void CKadelLevelBar::DrawBitmap(CDC* dc) {
  CKadelPicture::DrawBitmap(dc);
  const CRect cover = Cover(m_clientRect);
  if (cover.Width() > 0 && cover.Height() > 0) dc->FillSolidRect(&cover, RGB(0, 0, 0));
}

// ---------------------------------------------------------------- tab captions

BEGIN_MESSAGE_MAP(CKadelCaptionLabel, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKadelCaptionLabel::CKadelCaptionLabel() {
  // Height, weight, character set and face are kept as texts in the string table, so the font is
  // changed there and not here.
  CString height, weight, charset, face;
  height.LoadString(32782);
  weight.LoadString(32783);
  charset.LoadString(32784);
  face.LoadString(32785);
  m_font.CreateFont(std::atoi(height.str().c_str()), 0, 0, 0, std::atoi(weight.str().c_str()), FALSE, FALSE, FALSE,
                    static_cast<BYTE>(std::atoi(charset.str().c_str()) & 0xFF), OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, face);
}

BOOL CKadelCaptionLabel::Create(CWnd* parent, const RECT& rect, UINT id) {
  // A window of its own rather than the toolkit's label, so that it paints and sees the mouse.
  return CWnd::CreateEx(WS_EX_WINDOWEDGE | WS_EX_TRANSPARENT, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CKadelCaptionLabel::GetMouse(UINT* flags, int* x, int* y) const {
  // The notice to the parent has no room for the mouse data, so its handler fetches them here.
  // They are those of the last mouse message.
  if (flags) *flags = m_flags;
  if (x) *x = m_x;
  if (y) *y = m_y;
}

void CKadelCaptionLabel::Forward(UINT code, UINT flags, CPoint point) {
  m_flags = flags;
  CRect mine, theirs;
  GetWindowRect(&mine);
  CWnd* parent = GetParent();
  if (parent) parent->GetWindowRect(&theirs);
  // Counted from the corner of the parent's window, frame included, and not of its client area: a
  // label at 210 in a parent at 200, hit at 5, gives 15. Both have to be stored before the notice
  // is sent.
  m_x = point.x + mine.left - theirs.left;
  m_y = point.y + mine.top - theirs.top;
  if (parent) {
    NMHDR header{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
  }
  Default();
}

void CKadelCaptionLabel::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  // The window layer paints a window opaquely: the caption lays the tab's face under its text.
  dc.FillSolidRect(&r, m_selected ? m_selectedFace : m_normalFace);
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  CFont* oldFont = dc.SelectObject(&m_font);
  const UINT oldAlign = dc.SetTextAlign(TA_LEFT);
  const COLORREF oldColor = dc.GetTextColor();
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  if (m_selected) {
    // The white copy goes first, one pixel lower and to the right, so that the black text on top
    // gets a light edge.
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(2, 2, text);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(1, 1, text);
  } else {
    dc.SetTextColor(RGB(110, 115, 125));
    dc.TextOut(0, 0, text);
  }
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColor);
  dc.SetTextAlign(oldAlign);
  dc.SelectObject(oldFont);
}

}  // namespace zep::kadel::ui
