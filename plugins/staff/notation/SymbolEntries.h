// What the staff window keeps of a symbol it has selected or is editing: where it was drawn, the
// host event and the score item it stands for, and the character of the music font it is shown
// with while it is dragged; for a mark also its placement, code and the text it shows.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Geometry.h"
#include "platform/win32/Types.h"

class CStaffSymbolEntry : public CObject {
 public:
  // The score item is none (owner and index -1) until the caller stores the symbol's.
  CStaffSymbolEntry(int left, int top, int right, int bottom, POSITION track, POSITION block, POSITION event,
                    BYTE flag);
  // The edit glyph of a symbol of the symbol table's entry `index` with `flagCount` flags, or of
  // a grace note of the grace kind `index` (85 to 87) when `grace` is set; the dotted byte (0
  // for a grace note).
  void SetGlyph(int index, int flagCount, BOOL dotted, BOOL grace);
  // The character the table gives, 0 for a grace kind it has none for.
  static BYTE EditGlyphOf(int index, int flagCount, BOOL grace);

  CRect m_rect;
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  LONG m_owner = -1, m_index = -1;
  BYTE m_flag = 0;
  BYTE m_editGlyph = 0;
  BYTE m_dotted = 0;
};

class CStaffSymbolData : public CStaffSymbolEntry {
 public:
  CStaffSymbolData(int left, int top, int right, int bottom, POSITION track, POSITION block, POSITION event,
                   LONG owner, LONG index);
  // The placement kind and mark code; the text is the name of the worded hairpins and the
  // simile mark (codes 158 to 161), empty for every other code.
  void SetType(BYTE placement, int code, BYTE extra);
  CString GetText() const { return m_text; }
  BOOL HasText() const { return !m_text.IsEmpty(); }

  BYTE m_placement = 0;
  CString m_text;
  int m_code = 0;
  BYTE m_extra = 0;
};
