// The marks of a staff line that stand beside the heads rather than on them: dynamics,
// hairpins, octave and hiding ranges, texts, clef changes and slurs between two pitches, made
// from the score data's marks one measure at a time, kept by the line in anchor order, laid
// out and drawn with the measure they belong to, and asked by the builder whether an octave
// range shifts or a hiding mark hides the notes of a stave.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/GdiTypes.h"
#include "plugins/staff/notation/Symbols.h"

class CStaffDoc;
class CStaffSetting;
class CSymList;
class CStaffMeasure;
class CSymGraceGroup;
class CSymStemGroup;
class CScrTrpl;
class CCnctMark;
struct SCOREMARKRECORD;

// Mark colours.
inline constexpr COLORREF kMarkNavy = 0x800000, kMarkPurple = 0x800080, kMarkSelected = 0x6AFF, kMarkBlack = 0;

// What a mark has besides the symbol interface.
class CSymMark : public CSymBase {
 public:
  int Draw(CDC*, CStaffFont*, int, int, const StaffSelection*, int, const StaffSelection*) override { return 1; }
  int GetTime() const override { return m_time; }
  void SetTime(int time) { m_time = time; }
  void ClearRect() override { m_rect.SetRectEmpty(); }
  // Whether the mark meets the rectangle, its band moved right by dx where the kind says so;
  // a mark at a head by the vertical extent of its box.
  virtual BOOL IntersectsRect(const CRect& rect, int dx) const;
  // ---- a score note's own marks, placed against its chord or its head ----
  void DrawAtChord(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks, CSymNote* chord);
  void DrawAtHead(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks, CSymHead* head);
  // The accidental the score data asks for, before the head at (headX, headY).
  void DrawHeadAccidental(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks, int kind,
                          int headX, int headY);
  void DrawGraceAccidental(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks, int kind,
                           int headX, int headY);
  // Orange when an entry of the mark selection names it, purple with a score value, else navy.
  // An entry names the mark by its placement, block and score item, at a chord also by its code
  // (the marks of a chord's notes meet there); an accidental by its score item and code alone,
  // a grace note's accidental by its score item.
  enum class Match { kAtHead, kAtChord, kAccidental, kGraceAccidental };
  COLORREF MarkColour(const StaffSelection* marks, Match match) const;

  int m_glyph = 0;  // the mark code
  int m_x = 0, m_y = 0;
  CRect m_rect;
  int m_staffPos = 0;
  int m_time = 0;  // ticks from the measure start
  int m_length = 0;
  BYTE m_stave = 0, m_homeStave = 0;
  DWORD m_scoreValue = 0;
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  LONG m_scoreOwner = -1;
  int m_scoreIndex = -1;
  BYTE m_placement = 0;
  int m_drawn = 0;
  int m_anchorTime = 0;  // absolute tick: orders the list, starts octave and hiding ranges
  BYTE m_key = 0;
  int m_startTime = 0;   // absolute start before any snapping
  BYTE m_side = 0;
  BYTE m_markFlag = 0;   // an ornament's small accidentals, above (high 4 bits) and below
  int m_noteStemUp = 0;  // the stem direction of the chord last drawn at
};

// A mark made from one score mark.
class CMark : public CSymMark {
 public:
  void SetText(const char* text) { m_text = text ? text : ""; }
  // FALSE (and no font of its own) for none.
  BOOL SetFont(const LOGFONT* font);
  void GetFont(LOGFONT* out) const { *out = m_font; }
  // The mark when the point lies in the band its hit boxes make, else none.
  CMark* HitBand(int x, int y);
  void HitBoxRange(int* top, int* bottom) const;
  BOOL IntersectsRect(const CRect& rect, int dx) const override;
  // A mark-selection entry names the mark by block, score index and owner.
  bool Selected(const StaffSelection* marks) const;
  // Draws the mark, the staff's top at originY and the measure at originX. A range mark that
  // does not open (close) on the line drawn goes on without its label or opening hook (its
  // closing hook).
  int DrawMark(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks, bool opens = true,
               bool closes = true);
  virtual CCnctMark* AsConnected() { return nullptr; }

  CString m_text;
  LOGFONT m_font{};
  bool m_hasFont = false;
  int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int m_measure = 0;  // drawn only with this measure
  CRect m_hitBoxes[11];
  int m_tabY1 = 0, m_tabY2 = 0;
  int m_bothStaves = 0;
};

// Link types of a connected mark.
inline constexpr BYTE kLinkSlur = 0, kLinkLine = 1, kLinkCurve = 2, kLinkTuplet = 3, kLinkGraces = 4;

// A mark joining two symbols or a group of a score item: slurs and curves with a glyph, lines,
// arpeggios, two-note tremolos, a score tuplet's bracket, grace beams.
class CCnctMark : public CMark {
 public:
  CCnctMark* AsConnected() override { return this; }
  int GetTupletId() const override { return m_groupKey; }
  BOOL IntersectsRect(const CRect& rect, int dx) const override;
  // A selection entry names it by block, score index, owner and link type.
  bool Selected(const StaffSelection* marks) const;
  COLORREF Colour(const StaffSelection* marks) const;
  // Tremolo pairs (link 1, kinds 2-4) are drawn against their stem group.
  bool Tremolo() const { return m_linkType == kLinkLine && m_linkKind >= 2 && m_linkKind <= 4; }
  // Drawn by the line whatever its measure: slurs, curves, lines and arpeggios.
  bool DrawnByLine() const { return m_linkType != kLinkTuplet && m_linkType != kLinkGraces && !Tremolo(); }
  // Slurs, curves, lines and arpeggios between their symbols (or stored points).
  void DrawConnected(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks);
  // One drawing between the two boxes: the staff's, or the frets' (`tab`).
  void DrawBetween(CDC* dc, CStaffFont* font, int originY, const StaffSelection* marks, bool tab);
  // Draws on the staff and, for a tablature staff, once more on the fret staff.
  void DrawOnBothStaves(const std::function<void(bool tab)>& draw);
  void DrawBracketMark(CDC* dc, CStaffFont* font, CScrTrpl* group, int originX, int originY,
                       const StaffSelection* marks);
  void DrawGraceBeamMark(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks);
  void DrawTremoloMark(CDC* dc, CStaffFont* font, CSymStemGroup* group, int originX, int originY,
                       const StaffSelection* marks);

  BYTE m_linkType = 0;
  BYTE m_linkKind = 0;
  int m_linkKey = 0;
  int m_endIndex = -1;  // the sub-record of the end note
  CSymBase* m_startSymbol = nullptr;
  CSymBase* m_endSymbol = nullptr;
  int m_below1 = 0, m_below2 = 0;
  int m_groupKey = 0;  // the tuplet key, or a tremolo's beam link
  CSymGraceGroup* m_graceGroup = nullptr;
  int m_hidden = 0;
};
// The mark code of a connected mark's type and link kind.
// `current` stays for a grace group.
int LinkGlyph(int type, int kind, int current);

// The marks of one staff line, owned, in ascending anchor order.
// The mark code a score mark of a kind (0..48) is drawn under, 0 for none, and the string of
// the text it shows (0 for none).
int MarkCodeOfKind(int kind, UINT* text);

class CStaffMarkList : public CObject {
 public:
  CStaffMarkList() = default;
  ~CStaffMarkList() override { DeleteAll(); }
  CStaffMarkList(const CStaffMarkList&) = delete;
  CStaffMarkList& operator=(const CStaffMarkList&) = delete;

  void DeleteAll();
  // The connected marks a measure made, when the measure is not kept.
  void DeleteConnected(int measure);
  // Reads the track's score marks from the cursor that reach the measure (the cursor stops at
  // the first that starts after it). 0, or 2 when a mark could not be made (the list emptied).
  BYTE BuildMarks(CStaffDoc* doc, POSITION track, POSITION* cursor, int measure, const CStaffFont* font,
                  const CStaffSetting* setting, WORD clefs, WORD hiddenStaves, const CSymList* hideRanges,
                  POSITION linkBlock);
  BYTE MakeMeasureMark(POSITION track, POSITION block, const SCOREMARKRECORD& r, int measure, int entryTime,
                       WORD hiddenStaves, const CSymList* hideRanges);
  // After every mark with a smaller anchor, before those with an equal one.
  void InsertByAnchor(CMark* mark);
  int OctaveShiftAt(int time, int stave) const;
  BOOL HiddenByMark(int stave, int time) const;
  CMark* MarkAtPoint(int x, int y);
  CMark* FindMark(LONG scoreOwner, int scoreIndex);
  // Places the marks of the measure (range marks by the line's tick-to-x `xOfTime`, scrolled by
  // scrollX) and draws those that belong to it; clefX -1: the measure draws no clef sign.
  // `built` is the measure whose tuplet, grace and stem groups its connected marks draw against.
  void LayoutAndDraw(CDC* dc, CStaffFont* font, int originX, int originY, int first, int last, double scale,
                     int beatLength, const StaffSelection* marks, int measure, const std::function<int(int)>& xOfTime,
                     int scrollX, int clefX, CStaffMeasure* built = nullptr);
  // The slurs, curves, lines and arpeggios of the line, across its bar lines.
  void DrawConnectedMarks(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks);
  // Each connected mark joining two notes of an item gets their symbols from the line's heads.
  void ResolveLinks(const std::function<CSymBase*(POSITION block, LONG owner, int index)>& symbolOf);

  CObList m_marks{10};
  double m_scale = 0;
  const CStaffSetting* m_staff = nullptr;
  int m_staveGap = 0;
  int m_space = 0;
  WORD m_clefs = 0;
  int m_measureLength = 0, m_beatLength = 0;
  BYTE m_numerator = 4, m_denomExp = 2;
  int m_measureStart = 0;
  // On paper: the ticks of the system's first measure and of the measure after it, where range
  // marks broken by the system's ends lose their labels and hooks.
  int64_t m_lineStart = 0, m_lineEnd = 0;
  int m_linkOffset = 0;
  int m_noHide = 0;

};
