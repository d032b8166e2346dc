// Song positions in the arranger's dialogs: the framework's three-field time editor with a
// lower and an upper bound that every redisplay enforces, and message 0x5AA to the owner each
// time the position is shown again or a field is typed into. Each dialog makes its own editors
// over its own edit and spin controls.
#pragma once

#include <memory>

#include "framework/ui/TimeEdit.h"

class CArrangeDoc;
class CEditor;

namespace arrange {
// wParam the position in ticks, lParam the editor.
inline constexpr UINT WM_TIME_CHANGED = 0x5AA;
}  // namespace arrange

class CArrangeTimeEdit : public CTimeEdit {
 public:
  // mode 1: measure, beat, clock; 0: minutes, seconds, milliseconds.
  CArrangeTimeEdit(CArrangeDoc* document, int position, int mode, CWnd* notify);
  ~CArrangeTimeEdit() override;

  // Bounds enforced, the fields rewritten and the owner told.
  void Redisplay();
  void UpdateFields() override { Redisplay(); }
  void MoveBy(int ticks);
  BOOL SetFieldValue(int value, int index) { return OnFieldChanged(value, index); }
  BOOL OnSpin(int delta, int index);
  void Notify();
  // While the fields are rewritten: their change notices are not typing.
  bool IsWritingFields() const { return m_writing; }
  // The six controls of a dialog (edit and spin of measure, beat, clock from `firstId` on) bound.
  BOOL Attach(CWnd* dialog, UINT firstId);
  void Enable(BOOL enable);

  int m_lower = -1, m_upper = -1;
  CWnd* m_notify;

 private:
  std::unique_ptr<CTimeEditField> m_edits[3];
  std::unique_ptr<CTimeEditSpin> m_spins[3];
  bool m_writing = false;
};

// A start and an end point over a dialog's twelve controls (start from `startId`, end from
// `endId`): a new start moves the end by as many measures, beats and clocks, and the end stays
// at least a quarter note after the start.
class CTimeRangeFields {
 public:
  BOOL Attach(CArrangeDoc* doc, CEditor* editor, CWnd* dialog, UINT startId, UINT endId, int64_t start, int64_t end);
  // The dialog's 0x5AA: TRUE when it was one of the two fields'.
  BOOL OnTimeChanged(WPARAM wParam, LPARAM lParam);
  // Both shown again within their bounds.
  void Refresh();
  void Enable(BOOL enable);
  BOOL IsAttached() const { return m_start != nullptr; }
  int64_t GetStart() const { return m_startTime; }
  int64_t GetEnd() const { return m_endTime; }

 private:
  CEditor* m_editor = nullptr;
  std::unique_ptr<CArrangeTimeEdit> m_start, m_end;
  int64_t m_startTime = 0, m_endTime = 0;
  bool m_adjusting = false;
};
