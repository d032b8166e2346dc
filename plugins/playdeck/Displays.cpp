/*
 * Turns the numbers behind the bar's fields into text, and presses, steps and typed text back into
 * numbers. Changes by stepping or typing end in SetTimeValue or SetNumValue, which tell the panel
 * when asked to. Painting keeps the drawn text in m_shown, and the next press measures that text
 * to choose m_segment, the part a later Step changes. The time field can also be stepped by key
 * segment, where Shift and Ctrl choose the part instead of the last press.
 */
#include "plugins/playdeck/Displays.h"

#include <algorithm>
#include <climits>

#include "platform/afx/ui/DC.h"

namespace zep::playdeck {
namespace {
// The high bit of GetKeyState means the key is down as of the last message this thread took from
// its queue.
BOOL SystemModifier(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
ModifierSource g_modifiers = &SystemModifier;
}  // namespace
// A null source puts the real keyboard back, so g_modifiers can be called without a check.
void SetModifierSource(ModifierSource source) { g_modifiers = source ? source : &SystemModifier; }
BOOL ModifierDown(int vk) { return g_modifiers(vk); }
}  // namespace zep::playdeck

using zep::playdeck::ModifierDown;

namespace {
// One shared converter built on a null source; being static, its address stays valid after the
// call.
const CTimeConverter& NoConverter() {
  static const CTimeConverter none(nullptr);
  return none;
}

// Digits typed into one number stop growing here.
constexpr int kMaxTypedDigits = 9;

// With the whole text selected, the first character typed replaces it.
void SelectAll(CEdit* edit, const CString& text) {
  if (!edit || !edit->m_hWnd) return;
  edit->SetWindowText(text);
  edit->SetSel(0, -1);
}

// The old font goes back into the DC before returning, so the field's font is not left selected
// there. With no font given, the DC's current one is used.
void DrawShown(CDC* dc, CWnd* field, CFont* font, COLORREF colour, const CString& text, UINT align) {
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour);
  CRect client;
  field->GetClientRect(&client);
  dc->DrawText(text, &client, DT_SINGLELINE | DT_VCENTER | align);
  if (old) dc->SelectObject(old);
}

// Width of text from the given position to its end, in the font.
int TailWidth(CWnd* field, CFont* font, const CString& text, int from) {
  // Find and ReverseFind give -1 when there is no colon; the whole text is then measured.
  if (from < 0) from = 0;
  CClientDC dc(field);
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const CString tail = text.Mid(from);
  const int w = dc.GetTextExtent(tail).cx;
  if (old) dc.SelectObject(old);
  return w;
}
}  // namespace

// ---------------------------------------------------------------- CTimeDisplay

BEGIN_MESSAGE_MAP(CTimeDisplay, CSkinValueField)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CTimeDisplay::Create(CWnd* parent, const RECT& rect, UINT id, COLORREF background, COLORREF text,
                          CFont* valueFont, CFont* editFont, UINT backgroundBitmap, ConverterSource converter) {
  // The source is a function asked again at each use, so the field does not hold on to a converter
  // that its panel may lose.
  m_converter = std::move(converter);
  m_timeMode = 0;
  m_max = INT_MAX;
  return CSkinValueField::Create(parent, rect, id, background, text, valueFont, editFont, backgroundBitmap);
}

// Never null: a missing source or a null answer falls back to the empty converter, so callers use
// the result unchecked.
const CTimeConverter* CTimeDisplay::Converter() const {
  const CTimeConverter* c = m_converter ? m_converter() : nullptr;
  return c ? c : &NoConverter();
}

// Holds the value at m_min or above; m_max is not consulted here. An unchanged value is not
// repainted, but with notify set the panel is still told.
void CTimeDisplay::SetTimeValue(int value, BOOL notify) {
  if (value < m_min) value = m_min;
  if (value != m_value) {
    m_value = value;
    if (m_hWnd) Invalidate(TRUE);
  }
  if (notify) NotifyChanged();
}

// Converts the held value in place, without notifying. ConvertForMode gets just the new mode and
// the number, so the number must still be in the other mode's unit when this is called.
void CTimeDisplay::SetTimeMode(int mode) {
  m_timeMode = mode;
  m_value = Converter()->ConvertForMode(mode, m_value);
  if (m_hWnd) Invalidate(FALSE);
}

// In time mode a plain step changes the seconds, and Shift or Ctrl the milliseconds. In measure
// mode a plain step changes the measure, Shift the beat and Ctrl the tick; Shift wins when both
// are down.
int CTimeDisplay::KeySegment() const {
  const BOOL shift = ModifierDown(VK_SHIFT), ctrl = ModifierDown(VK_CONTROL);
  if (m_timeMode) return shift || ctrl ? 0 : 1;
  if (shift) return 1;
  return ctrl ? 0 : 2;
}

void CTimeDisplay::StepUpKey(BOOL notify) {
  SetTimeValue(Converter()->StepUp(m_timeMode, KeySegment(), m_value), notify);
}

void CTimeDisplay::StepDownKey(BOOL notify) {
  SetTimeValue(Converter()->StepDown(m_timeMode, KeySegment(), m_value), notify);
}

// Just the sign of delta counts: 5 makes one step up, the same as 1.
void CTimeDisplay::Step(int delta) {
  if (delta == 0) return;
  const CTimeConverter* c = Converter();
  SetTimeValue(delta < 0 ? c->StepDown(m_timeMode, m_segment, m_value) : c->StepUp(m_timeMode, m_segment, m_value),
               TRUE);
}

void CTimeDisplay::DrawValue(CDC* dc) {
  // HitSegment measures m_shown later, so it must hold exactly what was painted.
  Converter()->Format(m_timeMode, m_value, &m_shown);
  DrawShown(dc, this, m_valueFont, m_text, m_shown, DT_RIGHT);
}

void CTimeDisplay::InitEditText() { SetEntryText(&m_edit); }

void CTimeDisplay::SetEntryText(CEdit* edit) {
  CString text;
  Converter()->Format(m_timeMode, m_value, &text);
  SelectAll(edit, text);
}

void CTimeDisplay::ApplyText(LPCTSTR text) {
  SetTimeValue(Converter()->Parse(m_timeMode, text), TRUE);
  // SetTimeValue repaints on a change alone; this also repaints when the typed value equals the
  // old one.
  if (m_hWnd) Invalidate(TRUE);
  ::SetFocus(nullptr);
}

// The text is drawn right-aligned, so the segments are found by measuring back from the right
// edge. With 03:25:100 in a client 81 wide, a press left of where :25:100 begins gives 2, left of
// where :100 begins gives 1, and further right 0. Each colon belongs to the segment after it.
int CTimeDisplay::HitSegment(int x) {
  CRect client;
  GetClientRect(&client);
  const int w1 = TailWidth(this, m_valueFont, m_shown, m_shown.Find(':'));
  const int w2 = TailWidth(this, m_valueFont, m_shown, m_shown.ReverseFind(':'));
  if (x < client.Width() - w1) return 2;
  if (x < client.Width() - w2) return 1;
  return 0;
}

void CTimeDisplay::OnLButtonDown(UINT flags, CPoint point) {
  // The segment is set before the base class sees the press, so steps made from this press act on
  // the part under the pointer.
  m_segment = HitSegment(point.x);
  CSkinValueField::OnLButtonDown(flags, point);
}

// ---------------------------------------------------------------- CNumDisplay

BEGIN_MESSAGE_MAP(CNumDisplay, CSkinValueField)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CNumDisplay::Create(CWnd* parent, const RECT& rect, UINT id, COLORREF background, COLORREF text,
                         CFont* valueFont, CFont* editFont, UINT backgroundBitmap) {
  return CSkinValueField::Create(parent, rect, id, background, text, valueFont, editFont, backgroundBitmap);
}

void CNumDisplay::SetNumValue(int value, BOOL notify) {
  SetValue(value);
  if (notify) NotifyChanged();
}

void CNumDisplay::Step(int delta) {
  // A whole-unit step also drops the hundredths: from 12050, delta 1 becomes 50 and gives 12100,
  // while delta -1 becomes -150 and gives 11900.
  if (!m_integerMode && m_segment == 1) delta = delta * 100 - m_value % 100;
  // The sum is made in long long and clamped, so a large delta cannot wrap around.
  SetNumValue(static_cast<int>(std::clamp<long long>(static_cast<long long>(m_value) + delta, INT_MIN, INT_MAX)),
              TRUE);
}

// 9805 becomes "098 . 05" in hundredths mode, a form ParseText reads back to 9805.
CString CNumDisplay::EntryText() const {
  CString text;
  if (m_integerMode)
    text.Format("%d", m_value);
  else
    text.Format("%03d . %02d", m_value / 100, m_value % 100);
  return text;
}

void CNumDisplay::DrawValue(CDC* dc) {
  // Zero and positive numbers are painted with a plus sign, which EntryText leaves out of the text
  // to edit.
  if (m_integerMode)
    m_shown.Format(m_value < 0 ? "%d" : "+%d", m_value);
  else
    m_shown = EntryText();
  DrawShown(dc, this, m_valueFont, m_text, m_shown, DT_LEFT);
}

void CNumDisplay::InitEditText() { SetEntryText(&m_edit); }

void CNumDisplay::SetEntryText(CEdit* edit) { SelectAll(edit, EntryText()); }

int CNumDisplay::ParseText(LPCTSTR text) const {
  if (!text) return 0;
  const char* c = text;
  if (m_integerMode) {
    while (*c == ' ') ++c;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') ++c;
    // Digits past the ninth are skipped, so the result is at most 999999999 and fits an int.
    long long v = 0;
    for (int digits = 0; *c >= '0' && *c <= '9'; ++c)
      if (digits++ < kMaxTypedDigits) v = v * 10 + (*c - '0');
    return static_cast<int>(negative ? -v : v);
  }
  // Nine whole digits times 100 exceed an int, so the sum is kept in long long and capped at
  // INT_MAX on return.
  long long whole = 0;
  int hundredths = 0, digits = 0, wholeDigits = 0;
  for (; *c && ((*c >= '0' && *c <= '9') || *c == ' '); ++c)
    if (*c != ' ' && wholeDigits++ < kMaxTypedDigits) whole = whole * 10 + (*c - '0');
  // Whatever character ended the whole part is taken as the separator, so "120,50" and "120.50"
  // both give 12050.
  if (*c) ++c;
  for (; *c; ++c) {
    if (*c == ' ') continue;
    if (*c < '0' || *c > '9') break;
    // A third fractional digit sets the hundredths to 99 and ends the reading: "98.567" gives
    // 9899.
    if (digits == 2) {
      hundredths = 99;
      break;
    }
    hundredths = hundredths * 10 + (*c - '0');
    ++digits;
  }
  // One digit counts hundredths: 98.5 is 98.05.
  return static_cast<int>(std::min<long long>(whole * 100 + hundredths, INT_MAX));
}

void CNumDisplay::ApplyText(LPCTSTR text) {
  SetNumValue(ParseText(text), TRUE);
  if (m_hWnd) Invalidate(TRUE);
  ::SetFocus(nullptr);
}

// The text is drawn left-aligned, so the width before the point is compared with x directly.
// Before the first paint m_shown has no point and the press counts as whole units.
int CNumDisplay::HitSegment(int x) {
  if (m_integerMode) return 0;
  // Presses left of the hundredths' digits count as whole units.
  CRect client;
  GetClientRect(&client);
  const int point = m_shown.Find('.');
  if (point < 0) return 1;
  CClientDC dc(this);
  CFont* old = m_valueFont ? dc.SelectObject(m_valueFont) : nullptr;
  const int before = dc.GetTextExtent(m_shown.Left(point)).cx;
  if (old) dc.SelectObject(old);
  return x < before ? 1 : 0;
}

void CNumDisplay::OnLButtonDown(UINT flags, CPoint point) {
  m_segment = HitSegment(point.x);
  CSkinValueField::OnLButtonDown(flags, point);
}
