/*
 * Builds the records of selected or edited symbols and works out what they show: a font character
 * for a symbol, a word for a few marks. The constructors store only place and identity, so glyph,
 * dot and mark type stay zero until SetGlyph or SetType is called.
 */
#include "plugins/staff/notation/SymbolEntries.h"

#include <algorithm>

#include "plugins/staff/notation/StaffFont.h"

CStaffSymbolEntry::CStaffSymbolEntry(int left, int top, int right, int bottom, POSITION track, POSITION block,
                                     POSITION event, BYTE flag)
    : m_rect(left, top, right, bottom), m_track(track), m_block(block), m_event(event), m_flag(flag) {}

BYTE CStaffSymbolEntry::EditGlyphOf(int index, int flagCount, BOOL grace) {
  if (grace) {
    switch (index) {
      case 85: return 95;
      case 86: return 172;
      case 87: return 204;
      default: return 0;
    }
  }
  // The fret numbers of a tablature, and the fret out of range.
  if (index >= 31 && index <= 55) return static_cast<BYTE>(205 + (index - 31));
  if (index == 56) return 159;
  // The percussion heads.
  static constexpr BYTE kPercussion[10] = {238, 103, 104, 105, 97, 98, 99, 100, 101, 102};
  if (index >= 21 && index <= 30) return kPercussion[index - 21];
  // A head (two entries to a note value) with its flags: the note of that value, a 64th at most.
  static constexpr BYTE kNotes[7] = {184, 237, 238, 239, 240, 241, 106};
  // Two entries share a note value and each flag moves one value on: index 5 with one flag gives 5
  // / 2 + 1 = 3, glyph 239. The clamp keeps larger sums inside the table.
  const int k = std::clamp(index / 2 + flagCount, 0, 6);
  return kNotes[k];
}

void CStaffSymbolEntry::SetGlyph(int index, int flagCount, BOOL dotted, BOOL grace) {
  m_editGlyph = EditGlyphOf(index, flagCount, grace);
  m_dotted = grace ? 0 : static_cast<BYTE>(dotted ? 1 : 0);
}

CStaffSymbolData::CStaffSymbolData(int left, int top, int right, int bottom, POSITION track, POSITION block,
                                   POSITION event, LONG owner, LONG index)
    : CStaffSymbolEntry(left, top, right, bottom, track, block, event, 0) {
  m_owner = owner;
  m_index = index;
}

void CStaffSymbolData::SetType(BYTE placement, int code, BYTE extra) {
  m_placement = placement;
  m_code = code;
  // Emptied first, so an entry given a new code does not keep the word of its old one.
  m_text.Empty();
  static constexpr UINT kWords[4] = {IDS_CRESC, IDS_DECRESC, IDS_DIM, IDS_SIM};
  if (code >= 158 && code <= 161) m_text.LoadString(kWords[code - 158]);
  m_extra = extra;
}
