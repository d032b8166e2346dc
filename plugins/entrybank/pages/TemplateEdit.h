// The byte entry of the system exclusive template page: a template's bytes shown as text, the
// digits the template marks drawn in red and overtyped one at a time; nothing else of the text
// changes, and the mouse only places the caret. After each overtyped digit the parent gets
// EN_CHANGE with the control's id and reads the new text with Text().
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Wnd.h"

namespace entrybank {

class CTemplateEdit : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // A bytes text with "@" before every digit the user may change.
  void SetTemplate(const std::string& text);
  const std::string& Text() const { return m_text; }
  const std::vector<int>& Marks() const { return m_marks; }
  // The character under the caret, and the one at a client point (the nearest on its line).
  int CaretIndex() const;
  int CharFromPos(CPoint point) const;
  CPoint PosFromChar(int index) const;
  void UseFont(CFont* font) { m_font = font; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  afx_msg void OnMouseMove(UINT, CPoint) {}
  afx_msg void OnContextMenu(CWnd*, CPoint) {}
  afx_msg void OnSetFocus(CWnd*);
  afx_msg void OnKillFocus(CWnd*);
  afx_msg void OnSize(UINT, int, int);
  DECLARE_MESSAGE_MAP()

 private:
  struct Layout {
    int lineHeight = 16;
    std::vector<CPoint> at;  // each character's top left, unscrolled
    std::vector<int> width;
  };
  Layout Measure() const;
  void MoveCaret(int index);
  void PlaceCaret();

  std::string m_text;
  std::vector<int> m_marks;
  int m_caret = 0;
  int m_topLine = 0;
  CFont* m_font = nullptr;
};

}  // namespace entrybank
