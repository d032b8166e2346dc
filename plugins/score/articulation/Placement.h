// Laying template notes onto a score note: diatonically in the key at the note (turns,
// pralltrillers, mordents), or by rhythm, repeated and scaled into the note (tremolos, trills).
// Every list returned is new and the caller's; the template given is never changed.
#pragma once

#include <cstdint>
#include <memory>

#include "plugins/score/data/PosList1.h"

namespace zep::score {

using PosListPtr = std::unique_ptr<CPosList1>;

// Diatonic placement in the keys 0 .. 29 (see KeyIndex). A note entry carries its sounding key
// in byte 0, its velocity in byte 1 and, for the score note, the white key it is written on in
// byte 2.
class CKeyPlacement {
 public:
  explicit CKeyPlacement(LONG resolution) : m_resolution(resolution) {}

  // The written key with the key's signature applied; 0 outside the keys.
  static int KeyedPitch(const CPos1& note, int key);
  static int UpperNeighbour(const CPos1& note, int key);
  static int LowerNeighbour(const CPos1& note, int key);
  // The neighbour above (or below) with the accidental code 0 .. 5 of that side applied.
  static int NeighbourWithAccidental(const CPos1& note, int key, bool upper, int upperCode, int lowerCode);
  // The end marker's time when there is one, else the last entry's time rounded up past the
  // next multiple of the unit; 0 for an empty template.
  static LONG TemplateLength(const CPosList1& tpl, LONG unit);
  static PosListPtr PlaceTemplateScaled(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey,
                                        int upperCode, int lowerCode, LONG unit);
  static PosListPtr PlaceTemplateUnscaled(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey,
                                          int upperCode, int lowerCode);
  // Unscaled with the last note held to the note's end when the note is long enough for the
  // template's notes, else scaled over a quarter.
  PosListPtr PlaceInKey(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey, int upperCode,
                        int lowerCode) const;

 private:
  LONG m_resolution;
};

// Rhythmic placement of tremolo and trill phrases.
class CPhrasePlacer {
 public:
  explicit CPhrasePlacer(LONG timeBase = 480) : m_timeBase(timeBase) {}

  // The tremolo note of a code (2 .. 4 between notes, 8 .. 10 on one note); 0 for others.
  LONG GetUnit(int code) const;
  static LONG FitUnit(LONG duration, LONG unit);
  static LONG CountForLength(LONG duration, LONG unit);
  // The built-in tremolo of a note; empty for an unknown code or a zero-length note.
  PosListPtr MakeTremoloPattern(const CPos1& note, int code);
  PosListPtr PlaceOnNote(const CPosList1& tpl, const CPos1& note, int code);
  // Alternating the first and the last note of `notes`, starting with the first.
  PosListPtr PlaceBetweenNotes(const CPosList1& tpl, const CPosList1& notes, int code);
  // A trill phrase repeated from its loop part to the note's length, cut there and placed in key.
  PosListPtr FitToLength(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey, int upperCode,
                         int lowerCode);

  // The template repeated back to back up to its count-th note; null without notes.
  static PosListPtr RepeatTemplate(const CPosList1& tpl, LONG count);
  static bool GetNoteSpacing(const CPosList1& tpl, LONG* spacing);
  static bool VelocityOffset(const CPosList1& tpl, const CPos1& note, int* offset);
  static PosListPtr ExtendByLoop(const CPosList1& tpl, const CPos1& note);
  static PosListPtr GetLoopPart(const CPosList1& tpl);
  static PosListPtr CutAtLength(const CPosList1& list, const CPos1& note);

  // List helpers: the n-th (0-based) or last note entry, the end (last end marker, else last
  // note's end; false without either), a copy moved by `shift`.
  static const CPos1* NoteAt(const CPosList1& list, int n);
  static const CPos1* LastNote(const CPosList1& list);
  static bool ListEnd(const CPosList1& list, LONG* end);
  static bool AppendShifted(const CPosList1& from, int64_t shift, CPosList1* to);

  LONG m_unit = 0;
  LONG m_spacing = 0;

 private:
  PosListPtr Place(const CPosList1& tpl, const CPos1& first, const CPos1& last, int code);

  LONG m_timeBase;
};

}  // namespace zep::score
