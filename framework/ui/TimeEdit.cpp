/*
 * Turns edits and spin clicks on three fields into changes of one position in ticks. The
 * subclassed fields and spins receive their own notifications and pass them to the CTimeEdit that
 * owns them, where Step computes the new position through the document's time conversions and
 * UpdateFields writes the texts back. Positions below 0 are held at 0, and a refused conversion
 * leaves the position as it was. CTimeEditGroup owns the editors and control wrappers it creates.
 */
#include "framework/ui/TimeEdit.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLastMeasure = 9999;
constexpr UINT kGetDlgCode = 0x0087;
constexpr LRESULT kWantAllKeys = 0x0004;

bool ReturnsToParent(UINT key) { return key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN; }

}  // namespace

// ---------------------------------------------------------------- fields

BOOL CTimeEditField::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    CString text;
    GetWindowText(text);
    // SetWindowText in UpdateFields can raise EN_CHANGE too, so this also runs for the program's
    // own writes; OnFieldChanged writes no text, which keeps the two from calling each other
    // endlessly. Text without a leading number counts as 0.
    if (m_owner) m_owner->OnFieldChanged(std::atoi(text), m_index);
    return TRUE;
  }
  return CEdit::OnChildNotify(message, wParam, lParam, result);
}

BOOL CTimeEditSpin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (nm && nm->hdr.code == UDN_DELTAPOS) {
      if (m_owner) m_owner->OnSpin(nm->iDelta, m_index);
      if (result) *result = 0;  // the spin control takes the change
      return TRUE;
    }
  }
  return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------- CTimeEdit

CTimeEdit::CTimeEdit(CPlugSysDoc* document, int position, int mode)
    : m_document(document), m_position(position < 0 ? 0 : position), m_mode(mode) {}

void CTimeEdit::SetField(CEdit* control, int index) {
  if (index >= 0 && index < 3) m_fields[index] = control;
}

void CTimeEdit::SetFields(CEdit* measure, CEdit* beat, CEdit* tick) {
  m_fields[0] = measure;
  m_fields[1] = beat;
  m_fields[2] = tick;
}

void CTimeEdit::FormatMeasureBeatTick(CString texts[3]) {
  int m = 0, b = 0;
  UINT t = 0;
  if (m_document) m_document->TicksToPosition(m_position, &m, &b, &t, MPTIME_TICKS, 0);
  texts[0].Format("%04d", m);
  texts[1].Format("%02d", b);
  texts[2].Format("%03d", static_cast<int>(t));
}

void CTimeEdit::Format(CString texts[3]) {
  if (m_mode) {
    FormatMeasureBeatTick(texts);
    return;
  }
  int64_t ms = 0;
  if (!ToMs(&ms)) ms = 0;
  texts[0].Format("%04d", static_cast<int>(ms / 60000));
  texts[1].Format("%02d", static_cast<int>((ms % 60000) / 1000));
  texts[2].Format("%03d", static_cast<int>(ms % 1000));
}

void CTimeEdit::UpdateFields() {
  CString texts[3];
  // All three texts are made before the first is written, because a write can come back through
  // OnFieldChanged and set m_position.
  Format(texts);
  for (int i = 0; i < 3; ++i)
    if (m_fields[i] && m_fields[i]->m_hWnd) m_fields[i]->SetWindowText(texts[i]);
}

void CTimeEdit::SetPosition(int ticks) {
  m_position = ticks < 0 ? 0 : ticks;
  UpdateFields();
}

BOOL CTimeEdit::OnFieldChanged(int value, int index) { return Step(index, value, false); }

BOOL CTimeEdit::OnSpin(int delta, int index) {
  // The spin's delta counts the other way: -1 raises the field by one.
  const BOOL ok = Step(index, -delta, true);
  UpdateFields();
  return ok;
}

BOOL CTimeEdit::SetPartFromText(LPCTSTR text, int index) {
  if (!text) text = "";
  BOOL ok;
  if (text[0] == '-') ok = Step(index, -std::atoi(text + 1), true);
  else if (text[0] == '+') ok = Step(index, std::atoi(text + 1), true);
  else ok = Step(index, std::atoi(text), false);
  UpdateFields();
  return ok;
}

void CTimeEdit::AddClocks(int n) {
  int m = 0, b = 0, t = 0;
  // Split fails without a document, which keeps StepTicks, where the pointer is not tested, from
  // being reached.
  if (Split(&m, &b, &t) && StepTicks(m, b, t, n)) UpdateFields();
}

BOOL CTimeEdit::StepTicks(int m, int b, int t, int amount) {
  // The host carries the grown tick field into beats and measures; a step back goes back as far
  // as the same step forward would go.
  const int step = amount < 0 ? -amount : amount;
  int64_t T = 0;
  if (!m_document->PositionToTicks(m, b, static_cast<UINT>(t + step), &T, MPTIME_TICKS, 0)) return FALSE;
  // From position 1000 with 10 clocks, a T of 1010 is the new position going forward; going back
  // gives 2 * 1000 - 1010 = 990.
  const int64_t p = amount > 0 ? T : 2 * static_cast<int64_t>(m_position) - T;
  m_position = p < 0 ? 0 : static_cast<int>(p);
  return TRUE;
}

BOOL CTimeEdit::Split(int* m, int* b, int* t) {
  UINT tick = 0;
  if (!m_document || !m_document->TicksToPosition(m_position, m, b, &tick, MPTIME_TICKS, 0)) return FALSE;
  *t = static_cast<int>(tick);
  return TRUE;
}

BOOL CTimeEdit::Join(int m, int b, int t) {
  int64_t ticks = 0;
  if (!m_document->PositionToTicks(m, b, static_cast<UINT>(t), &ticks, MPTIME_TICKS, 0)) return FALSE;
  m_position = ticks < 0 ? 0 : static_cast<int>(ticks);
  return TRUE;
}

BOOL CTimeEdit::HoldAtLastMeasure() {
  Join(kLastMeasure, 1, 0);
  return FALSE;
}

BOOL CTimeEdit::ToMs(int64_t* ms) {
  // The host's real time is taken as 10000 units to the millisecond; the division drops the
  // remainder, so several ticks can share one millisecond.
  int64_t real = 0;
  if (!m_document || !m_document->ConvertTime(m_position, MPTIME_TICKS, 0, &real, MPTIME_REALTIME, 0)) return FALSE;
  *ms = real / 10000;
  return TRUE;
}

BOOL CTimeEdit::FromMs(int64_t ms) {
  int64_t ticks = 0;
  if (!m_document->ConvertTime(ms * 10000, MPTIME_REALTIME, 0, &ticks, MPTIME_TICKS, 0)) return FALSE;
  m_position = ticks < 0 ? 0 : static_cast<int>(ticks);
  return TRUE;
}

BOOL CTimeEdit::Step(int index, int amount, bool relative) {
  if (!m_document || index < 0 || index > 2) return FALSE;
  if (m_position == 0 && amount < 0) return TRUE;
  if (m_mode) {
    int m = 0, b = 0, t = 0;
    if (!Split(&m, &b, &t)) return FALSE;
    if (index == 0) {
      const int M = relative ? m + amount : amount;
      if (M <= 0) {
        m_position = 0;
        return TRUE;
      }
      if (M >= kLastMeasure + 1) return HoldAtLastMeasure();
      int64_t at = 0;
      MPMETER meter{};
      // The beat is kept when the meter at the new place has it; beat 4 carried to a place with
      // three beats to the measure becomes beat 1.
      if (m_document->PositionToTicks(M, b, static_cast<UINT>(t), &at, MPTIME_TICKS, 0) &&
          m_document->GetMeter(static_cast<int>(at), &meter) && b > static_cast<int>(meter.numerator))
        b = 1;
      return Join(M, b, t);
    }
    if (index == 1) {
      if (m >= kLastMeasure + 1) return HoldAtLastMeasure();
      int B = relative ? b + amount : amount;
      // A step down is stopped at beat 1 only in measures 0 and 1; in later measures a B of 0 or
      // less goes to the host as it is. A beat set outright is at least 1.
      if (relative ? ((m == 0 || m == 1) && B <= 0) : B <= 0) B = 1;
      return Join(m, B, t);
    }
    if (relative) return StepTicks(m, b, t, amount);
    if (m >= kLastMeasure + 1) return HoldAtLastMeasure();
    return Join(m, b, amount);
  }
  int64_t ms = 0;
  if (!ToMs(&ms)) return FALSE;
  if (index == 2 && relative) {
    const int direction = amount < 0 ? -1 : 1;
    const int before = m_position;
    // A millisecond step can convert back to the tick it started from, which would leave the spin
    // stuck; the target then moves on one millisecond at a time, say 1001, 1002, 1003, until the
    // position changes. The guard bounds the search.
    int64_t target = ms + amount;
    for (int guard = 0; guard < 1000000; ++guard) {
      if (target < 0) {
        m_position = 0;
        return TRUE;
      }
      if (!FromMs(target)) return FALSE;
      if (m_position != before) return TRUE;
      target += direction;
    }
    return FALSE;
  }
  // With 83456 ms, setting minutes to 2 gives 23456 + 120000 = 143456, and setting seconds to 5
  // gives 83456 - 23000 + 5000 = 65456, so the other parts are kept.
  int64_t result = ms;
  if (index == 0) result = relative ? ms + 60000LL * amount : (ms % 60000) + 60000LL * amount;
  else if (index == 1) result = relative ? ms + 1000LL * amount : ms - ((ms % 60000) / 1000) * 1000 + 1000LL * amount;
  else result = ms - (ms % 1000) + amount;
  if (result < 0) result = 0;
  // An unchanged time is not converted back: ticks finer than a millisecond would be rounded away
  // when a field is merely rewritten.
  if (result == ms) return TRUE;
  return FromMs(result);
}

// ---------------------------------------------------------------- CTimeEditGroup

CTimeEditGroup::~CTimeEditGroup() {
  for (CTimeEdit* e : m_editors) delete e;
  for (CWnd* c : m_controls) {
    // Detach comes first because deleting a CWnd that still holds a handle would destroy the
    // dialog's control.
    c->Detach();
    delete c;
  }
}

BOOL CTimeEditGroup::Attach(CWnd* dialog, int position, const UINT ids[6]) {
  if (!m_document || !dialog) return FALSE;
  auto* editor = new CTimeEdit(m_document, position, 1);
  m_editors.push_back(editor);
  // Each editor adds six wrappers, field then spin for index 0, 1 and 2; EnableGroup finds them by
  // that order, so editor 1 has entries 6 to 11.
  for (int i = 0; i < 3; ++i) {
    auto* field = new CTimeEditField(i, editor);
    auto* spin = new CTimeEditSpin(i, editor);
    m_controls.push_back(field);
    m_controls.push_back(spin);
    field->SubclassDlgItem(ids[2 * i], dialog);
    spin->SubclassDlgItem(ids[2 * i + 1], dialog);
    editor->SetField(field, i);
  }
  editor->UpdateFields();
  return TRUE;
}

int CTimeEditGroup::GetTicks(int n) const {
  CTimeEdit* e = Editor(n);
  return e ? e->GetPosition() : 0;
}

void CTimeEditGroup::SetTicks(int n, int ticks) {
  if (CTimeEdit* e = Editor(n)) e->SetPosition(ticks);
}

void CTimeEditGroup::EnableGroup(int n, BOOL enable) {
  for (size_t i = static_cast<size_t>(n) * 6; i < static_cast<size_t>(n) * 6 + 6 && i < m_controls.size(); ++i)
    if (m_controls[i]->m_hWnd) m_controls[i]->EnableWindow(enable);
}

// ---------------------------------------------------------------- CFontEdit

BEGIN_MESSAGE_MAP(CFontEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
END_MESSAGE_MAP()

CFontEdit::~CFontEdit() { m_font.DeleteObject(); }

BOOL CFontEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && ReturnsToParent(static_cast<UINT>(msg->wParam))) {
    // The key is noted before the focus moves, so code run by the focus change already gets the
    // right answer from IsCancelled.
    m_lastKey = static_cast<int>(msg->wParam);
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return TRUE;
  }
  if (msg->message >= WM_KEYDOWN && msg->message <= WM_KEYLAST) {
    // Keys go to the edit at once, so the frame's accelerators never see them.
    ::DispatchMessage(msg);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

void CFontEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (ReturnsToParent(key)) {
    m_lastKey = static_cast<int>(key);
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return;
  }
  CEdit::OnKeyDown(key, repeat, flags);
}

void CFontEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == '\r' || ch == 0x1B) return;  // no beep
  CEdit::OnChar(ch, repeat, flags);
}

LRESULT CFontEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Asks the dialog manager to leave all keys to the edit; otherwise it could act on Return and
  // Escape itself.
  if (message == kGetDlgCode) return CEdit::WindowProc(message, wParam, lParam) | kWantAllKeys;
  return CEdit::WindowProc(message, wParam, lParam);
}

BOOL CreateEditWithFont(CFontEdit* edit, DWORD style, const RECT& rect, CWnd* parent, UINT id, CFont* font) {
  if (!edit || !edit->Create(style, rect, parent, id)) return FALSE;
  edit->SetFocus();
  if (font && font->m_hObject) {
    LOGFONT lf{};
    font->GetLogFont(&lf);
    // The caller's font is copied through its LOGFONT, so it need not outlive the edit; if the
    // copy cannot be made the edit keeps its default font and the result is still TRUE.
    edit->m_font.DeleteObject();
    if (edit->m_font.CreateFontIndirect(&lf)) edit->SetFont(&edit->m_font, TRUE);
  }
  return TRUE;
}
