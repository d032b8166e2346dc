// The notation symbols a measure is made of. A head stands for one note (from a host note
// event or a score item) at its onset in the measure, on a stave and staff position, with its
// tie flags and the accidental it shows.
#pragma once

#include "platform/afx/Object.h"
#include "platform/afx/Pool.h"
#include "platform/afx/ui/Geometry.h"
#include "platform/win32/Types.h"

// Tie flags of a head.
inline constexpr BYTE kTieIntoNext = 0x01, kTieFromPrevious = 0x10;
// The glyph of a new symbol: no note value assigned yet.
inline constexpr int kUnassignedGlyph = 67;

class CSymHead;

// The head's fields, apart from its object base, so that a tied continuation can copy them.
struct HeadFields {
  int m_time = 0;        // onset in ticks from the measure start
  int m_length = 0;      // remaining length in ticks
  int m_glyph = kUnassignedGlyph;
  int m_x = 0, m_y = 0;
  CRect m_rect;
  int m_staffPos = 0;
  BYTE m_stave = 0, m_homeStave = 0, m_voice = 0;
  BYTE m_tieFlags = 0;
  CSymHead* m_tiePartner = nullptr;  // the head this one is tied from
  int m_percHead = -1;
  int m_absTime = 0;
  int m_rawTime = 0;
  int m_noteNumber = 0;
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  LONG m_scoreOwner = -1;
  int m_scoreIndex = -1;
  int m_tabPos = 0, m_tabY = 0, m_tabGlyph = kUnassignedGlyph;
  BYTE m_percMapped = 0;
  int m_accidental = 0;
  int m_scoreAccidental = -1;
  DWORD m_scoreValue = 0;
  BYTE m_tieNext = 0;
  BYTE m_flagCount = 0;
  BYTE m_dotted = 0;
  int m_tupletKey = 0;  // non-zero: the head belongs to a tuplet group
  BYTE m_tupletRole = 0;  // its position in the group
  int m_beamId = 0;     // non-zero: a score-linked head, never split
  // Placed in a measure's working list; a head handed over before it was placed is converted
  // again by the next measure.
  bool m_placed = false;
};

class CSymHead : public CObject, public HeadFields {
  // A measure makes one for every note it shows and drops them all with the line.
  AFX_POOLED_NOTHROW

 public:
  CSymHead() = default;
  explicit CSymHead(const HeadFields& f) : HeadFields(f) {}
  ~CSymHead() override = default;
};

// A rest of a voice: its onset, length, glyph (14 whole .. 20 64th) and vertical offset.
struct RestFields {
  int m_time = 0;
  int m_length = 0;
  int m_glyph = kUnassignedGlyph;
  int m_x = 0, m_y = 0;
  CRect m_rect;
  BYTE m_stave = 0, m_homeStave = 0;
  int m_tupletKey = 0;
  BYTE m_tupletRole = 0;
};

class CSymRest : public CObject, public RestFields {
 public:
  CSymRest() = default;
  explicit CSymRest(const RestFields& f) : RestFields(f) {}
};
