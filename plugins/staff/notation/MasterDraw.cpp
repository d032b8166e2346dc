/*
 * Draws one master mark: its code picks the colour and the font routine, and the rectangle that
 * routine leaves is stored back in the mark.
 */
#include <cstring>

#include "platform/afx/ui/DC.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/Symbols.h"
#include "plugins/staff/plugin/MasterMarks.h"

// m_font holds the bytes of a LOGFONT and is copied out whole below, so a size mismatch must stop
// the build.
static_assert(sizeof(CMasterMark::m_font) == sizeof(LOGFONT));

int CMasterMark::DrawMaster(CDC* dc, CStaffFont* font, int originY, bool selected, bool black, bool opens,
                            bool closes) {
  const int y = originY + m_y;
  const int code = m_glyph;
  // Bar lines and framed texts are black; the others show where they come from.
  const bool plain = black || code == 106 || code == 107 || code == 163;
  // The first match wins: selection overrides even the black codes, and a mark with both a score
  // value and an owner takes the score value colour.
  const COLORREF colour = selected      ? kStaffSelected
                          : plain       ? kStaffPlain
                          : m_scoreValue ? kStaffScoreValue
                          : m_scoreOwner != -1 ? kStaffScoreItem
                                                : kStaffPlain;
  RECT r = m_rect;
  int drawn = 0;
  if ((code >= 96 && code <= 98) || code == 106 || code == 107)
    drawn = font->DrawBarline(dc, code, &r, m_count, m_x, y, colour);
  else if (code >= 108 && code <= 112)
    drawn = font->DrawVolta(dc, code, &r, m_x1, m_x2, y, colour, m_count, opens, closes);
  else if ((code >= 136 && code <= 140) || code == 163 || code == 165) {
    LOGFONT lf;
    // Copied rather than cast, so the stored bytes need no LOGFONT alignment.
    std::memcpy(&lf, m_font, sizeof lf);
    drawn = font->DrawTextMark(dc, code, m_text, m_tempoMode, m_tempoNumber, m_x, y, colour, &r, &lf);
  }
  else
    drawn = font->DrawLabelMark(dc, code, &r, m_x, y, colour);
  m_rect = r;
  return drawn;
}
