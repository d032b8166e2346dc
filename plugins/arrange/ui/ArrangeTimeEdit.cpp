/*
 * Binds three edit boxes and three spin buttons of a dialog to one song position, and couples two
 * such positions as start and end. A typed field or a spin step changes the position, Redisplay
 * clamps it and rewrites the fields, and Notify sends the result to the owner window. The owner
 * passes that message to OnTimeChanged of the range, which moves the end along with the start. Two
 * flags stop echoes: m_writing while fields are rewritten, m_adjusting while the range moves its
 * own editors.
 */
#include "plugins/arrange/ui/ArrangeTimeEdit.h"

#include <cstdlib>

#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"

namespace {

// A typed field sets the position and tells the owner at once; its text stays as typed.
class CTimeFieldEdit : public CTimeEditField {
 public:
  CTimeFieldEdit(int index, CArrangeTimeEdit* owner) : CTimeEditField(index, owner), m_editor(owner) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
      if (m_editor && !m_editor->IsWritingFields()) {
        CString text;
        GetWindowText(text);
        // atoi gives 0 for an emptied or non-numeric field, so clearing a field while typing sets
        // it to 0.
        m_editor->SetFieldValue(std::atoi(text), m_index);
        m_editor->Notify();
      }
      return TRUE;
    }
    return CTimeEditField::OnChildNotify(message, wParam, lParam, result);
  }

 private:
  CArrangeTimeEdit* m_editor;
};

class CTimeFieldSpin : public CTimeEditSpin {
 public:
  CTimeFieldSpin(int index, CArrangeTimeEdit* owner) : CTimeEditSpin(index, owner), m_editor(owner) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_NOTIFY) {
      // Other notifications may carry a shorter structure, so only the header is read until the
      // code proves to be UDN_DELTAPOS.
      const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
      if (nm && nm->hdr.code == UDN_DELTAPOS) {
        if (m_editor) m_editor->OnSpin(nm->iDelta, m_index);
        // Zero lets the up-down control carry on with its own step.
        if (result) *result = 0;
        return TRUE;
      }
    }
    return CTimeEditSpin::OnChildNotify(message, wParam, lParam, result);
  }

 private:
  CArrangeTimeEdit* m_editor;
};

}  // namespace

CArrangeTimeEdit::CArrangeTimeEdit(CArrangeDoc* document, int position, int mode, CWnd* notify)
    : CTimeEdit(document, position, mode), m_notify(notify) {}

CArrangeTimeEdit::~CArrangeTimeEdit() {
  // The controls belong to the dialog.
  for (auto& e : m_edits)
    if (e) e->Detach();
  for (auto& s : m_spins)
    if (s) s->Detach();
}

// Sent, not posted: the owner has dealt with the change on return, which m_adjusting relies on.
void CArrangeTimeEdit::Notify() {
  if (m_notify && m_notify->GetSafeHwnd())
    m_notify->SendMessage(arrange::WM_TIME_CHANGED, static_cast<WPARAM>(m_position), reinterpret_cast<LPARAM>(this));
}

// A bound of -1 means none. The upper bound is applied last, so it wins if the two cross.
void CArrangeTimeEdit::Redisplay() {
  if (m_lower != -1 && m_position < m_lower) m_position = m_lower;
  if (m_upper != -1 && m_position > m_upper) m_position = m_upper;
  // The texts written here report once, below, not once a field.
  m_writing = true;
  // The base class is named outright because the override calls Redisplay, and a virtual call
  // would recurse without end.
  CTimeEdit::UpdateFields();
  m_writing = false;
  Notify();
}

void CArrangeTimeEdit::MoveBy(int ticks) {
  int m = 0, b = 0;
  UINT t = 0;
  int64_t p = 0;
  if (m_document && m_document->TicksToPosition(m_position, &m, &b, &t, MPTIME_TICKS, 0) &&
      m_document->PositionToTicks(m, b, t + static_cast<UINT>(std::abs(ticks)), &p, MPTIME_TICKS, 0)) {
    // A step back is the step forward mirrored: at 1000 with ticks -10, p is 1010 and the result 2
    // * 1000 - 1010 = 990.
    const int64_t to = ticks >= 0 ? p : 2 * static_cast<int64_t>(m_position) - p;
    m_position = to < 0 ? 0 : static_cast<int>(to);
  }
  Redisplay();
}

BOOL CArrangeTimeEdit::OnSpin(int delta, int index) {
  // The clock steps through MoveBy, which shows the position once more on its own.
  if (m_mode && index == 2) {
    MoveBy(-delta);
    Redisplay();
    return TRUE;
  }
  return CTimeEdit::OnSpin(delta, index);
}

BOOL CArrangeTimeEdit::Attach(CWnd* dialog, UINT firstId) {
  for (int i = 0; i < 3; ++i) {
    m_edits[i] = std::make_unique<CTimeFieldEdit>(i, this);
    m_spins[i] = std::make_unique<CTimeFieldSpin>(i, this);
    // Edits and spins alternate: with firstId 100 the edits are 100, 102, 104 and the spins 101,
    // 103, 105.
    if (!m_edits[i]->SubclassDlgItem(firstId + 2 * static_cast<UINT>(i), dialog)) return FALSE;
    m_spins[i]->SubclassDlgItem(firstId + 2 * static_cast<UINT>(i) + 1, dialog);
    SetField(m_edits[i].get(), i);
  }
  return TRUE;
}

void CArrangeTimeEdit::Enable(BOOL enable) {
  for (int i = 0; i < 3; ++i) {
    if (m_edits[i] && m_edits[i]->GetSafeHwnd()) m_edits[i]->EnableWindow(enable);
    if (m_spins[i] && m_spins[i]->GetSafeHwnd()) m_spins[i]->EnableWindow(enable);
  }
}

// ---------------------------------------------------------------- start and end

BOOL CTimeRangeFields::Attach(CArrangeDoc* doc, CEditor* editor, CWnd* dialog, UINT startId, UINT endId, int64_t start,
                              int64_t end) {
  if (!doc || !editor) return FALSE;
  m_editor = editor;
  m_start = std::make_unique<CArrangeTimeEdit>(doc, static_cast<int>(start), 1, dialog);
  m_end = std::make_unique<CArrangeTimeEdit>(doc, static_cast<int>(end), 1, dialog);
  m_end->m_lower = static_cast<int>(start) + editor->GetTimeBase();
  const BOOL attached = m_start->Attach(dialog, startId) && m_end->Attach(dialog, endId);
  Refresh();
  return attached;
}

void CTimeRangeFields::Refresh() {
  if (!m_start) return;
  // The reports of both redisplays come back to OnTimeChanged at once and are ignored there; the
  // clamped positions are read afterwards.
  m_adjusting = true;
  m_start->Redisplay();
  m_end->Redisplay();
  m_adjusting = false;
  m_startTime = m_start->GetPosition();
  m_endTime = m_end->GetPosition();
}

void CTimeRangeFields::Enable(BOOL enable) {
  if (!m_start) return;
  m_start->Enable(enable);
  m_end->Enable(enable);
}

BOOL CTimeRangeFields::OnTimeChanged(WPARAM wParam, LPARAM lParam) {
  if (!m_start) return FALSE;
  auto* editor = reinterpret_cast<CArrangeTimeEdit*>(lParam);
  if (editor != m_start.get() && editor != m_end.get()) return FALSE;
  if (m_adjusting) return TRUE;
  const int64_t position = static_cast<int64_t>(wParam);
  if (editor == m_start.get() && position != m_startTime) {
    // The end keeps its distance in measures, beats and clocks.
    _EDT_MEAS a{}, b{}, e{};
    // Must run before m_startTime is overwritten. With the start going from measure 1 to 3, an end
    // in measure 5 goes to 5 + 3 - 1 = 7.
    m_editor->TimeToMeas(m_startTime, a);
    m_editor->TimeToMeas(position, b);
    m_editor->TimeToMeas(m_endTime, e);
    m_startTime = position;
    const int64_t end =
        m_editor->MeasToTime({e.measure + b.measure - a.measure, e.beat + b.beat - a.beat, e.tick + b.tick - a.tick});
    m_adjusting = true;
    m_end->m_lower = static_cast<int>(m_startTime) + m_editor->GetTimeBase();
    m_end->SetPosition(static_cast<int>(end < 0 ? 0 : end));
    m_adjusting = false;
    m_endTime = m_end->GetPosition();
  } else if (editor == m_end.get()) {
    m_endTime = position;
  }
  return TRUE;
}
