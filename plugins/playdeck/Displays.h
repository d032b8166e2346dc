// The position, tempo and transpose fields: CTimeDisplay shows a position as measure : beat :
// tick or minutes : seconds : milliseconds through the bar's time converter; CNumDisplay shows
// the tempo in hundredths or the transpose as a signed number. Both step the segment of their
// text that was last pressed.
#pragma once

#include <functional>

#include "plugins/playdeck/TimeConverter.h"
#include "plugins/playdeck/ValueField.h"

namespace zep::playdeck {
// Whether a modifier key is down now; tests put their own.
using ModifierSource = BOOL (*)(int virtualKey);
void SetModifierSource(ModifierSource source);
BOOL ModifierDown(int virtualKey);
}  // namespace zep::playdeck

class CTimeDisplay : public CSkinValueField {
 public:
  using ConverterSource = std::function<const CTimeConverter*()>;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id, COLORREF background, COLORREF text, CFont* valueFont,
              CFont* editFont, UINT backgroundBitmap, ConverterSource converter);
  void SetTimeValue(int value, BOOL notify);
  void SetTimeMode(int mode);
  void StepUpKey(BOOL notify);
  void StepDownKey(BOOL notify);

  void Step(int delta) override;
  void DrawValue(CDC* dc) override;
  void InitEditText() override;
  void SetEntryText(CEdit* edit) override;
  void ApplyText(LPCTSTR text) override;
  // The segment under x: 2 the first (minutes or measure), 1 the middle, 0 the last.
  int HitSegment(int x);

  int m_segment = 0;
  CString m_shown;
  int m_timeMode = 0;

 protected:
  const CTimeConverter* Converter() const;
  int KeySegment() const;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  ConverterSource m_converter;
};

class CNumDisplay : public CSkinValueField {
 public:
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, COLORREF background, COLORREF text, CFont* valueFont,
              CFont* editFont, UINT backgroundBitmap);
  void SetNumValue(int value, BOOL notify);
  void AddNumValue(int delta, BOOL notify) { SetNumValue(m_value + delta, notify); }
  // The number a typed text gives in the display's mode.
  int ParseText(LPCTSTR text) const;
  CString EntryText() const;

  void Step(int delta) override;
  void DrawValue(CDC* dc) override;
  void InitEditText() override;
  void SetEntryText(CEdit* edit) override;
  void ApplyText(LPCTSTR text) override;
  int HitSegment(int x);

  int m_segment = 1;  // 1 the whole units, 0 the hundredths
  CString m_shown;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
