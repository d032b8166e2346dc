// Song positions as three fields with a spin button each: measure, beat and tick, or minutes,
// seconds and milliseconds. CTimeEdit holds a position in ticks and keeps its fields in step,
// converting through the plug-in document's host time services; CTimeEditGroup attaches them to
// a dialog's controls; CFontEdit is an edit with its own font that hands Return, Escape, Up and
// Down back to its parent.
#pragma once

#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

class CTimeEdit;

class CTimeEditField : public CEdit {
 public:
  CTimeEditField(int index, CTimeEdit* owner) : m_index(index), m_owner(owner) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  int m_index;
  CTimeEdit* m_owner;
};

class CTimeEditSpin : public CSpinButtonCtrl {
 public:
  CTimeEditSpin(int index, CTimeEdit* owner) : m_index(index), m_owner(owner) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  int m_index;
  CTimeEdit* m_owner;
};

class CTimeEdit {
 public:
  // mode non-zero: measure, beat, tick; 0: minutes, seconds, milliseconds.
  CTimeEdit(CPlugSysDoc* document, int position, int mode);
  virtual ~CTimeEdit() = default;

  virtual void UpdateFields();
  virtual void FormatMeasureBeatTick(CString texts[3]);
  void SetField(CEdit* control, int index);
  // Attaches three edit controls at once.
  void SetFields(CEdit* measure, CEdit* beat, CEdit* tick);
  void SetPosition(int ticks);
  int GetPosition() const { return m_position; }
  // Typed into field `index` (not redisplayed) / stepped by a spin (redisplayed). FALSE when
  // the host refused a conversion or the position was held at the last measure.
  BOOL OnFieldChanged(int value, int index);
  BOOL OnSpin(int delta, int index);
  // "+n" and "-n" step the field, any other text sets it.
  BOOL SetPartFromText(LPCTSTR text, int index);
  // Adds n to the tick field, in the clocks it shows, through the host's conversion (carrying
  // into beats and measures); never below 0, nothing when a conversion fails.
  void AddClocks(int n);
  // The three texts of the current position.
  void Format(CString texts[3]);

  CEdit* m_fields[3] = {};
  CPlugSysDoc* m_document;
  int m_position;
  int m_mode;

 private:
  BOOL Step(int index, int amount, bool relative);
  BOOL Split(int* m, int* b, int* t);
  BOOL Join(int m, int b, int t);
  // The position moved by amount clocks from (m, b, t), which is where it stands.
  BOOL StepTicks(int m, int b, int t, int amount);
  BOOL HoldAtLastMeasure();
  BOOL ToMs(int64_t* ms);
  BOOL FromMs(int64_t ms);
};

class CTimeEditGroup {
 public:
  explicit CTimeEditGroup(CPlugSysDoc* document) : m_document(document) {}
  ~CTimeEditGroup();
  CTimeEditGroup(const CTimeEditGroup&) = delete;
  CTimeEditGroup& operator=(const CTimeEditGroup&) = delete;
  // ids: edit and spin of field 0, of field 1, of field 2.
  BOOL Attach(CWnd* dialog, int position, const UINT ids[6]);
  int GetTicks(int n) const;
  void SetTicks(int n, int ticks);
  // Enables or disables the six controls of editor n.
  void EnableGroup(int n, BOOL enable);
  CTimeEdit* Editor(int n) const { return n >= 0 && n < static_cast<int>(m_editors.size()) ? m_editors[static_cast<size_t>(n)] : nullptr; }

 private:
  std::vector<CTimeEdit*> m_editors;
  std::vector<CWnd*> m_controls;
  CPlugSysDoc* m_document;
};

class CFontEdit : public CEdit {
 public:
  ~CFontEdit() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Editing was given up: ended with Escape, or by the focus going elsewhere without one of the
  // four keys.
  BOOL IsCancelled() const { return m_lastKey == VK_ESCAPE || m_lastKey == 0; }
  CFont m_font;
  int m_lastKey = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};

// Creates the edit, gives it the focus and, with a font, a copy of that font of its own.
BOOL CreateEditWithFont(CFontEdit* edit, DWORD style, const RECT& rect, CWnd* parent, UINT id, CFont* font);
