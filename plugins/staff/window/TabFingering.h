// The events and score-only notes of a tablature track in time order, and the fingering that
// gives every note its string and fret and every other event the strings it belongs to. Strings
// count from 0, the highest open pitch, to count - 1, the lowest; a fret is the pitch minus the
// string's open pitch and may come out negative.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx/List.h"
#include "platform/win32/Types.h"

namespace zep::staff {

// One event or score-only note placed in time.
struct CPos1 {
  int time = 0;
  POSITION track = nullptr, block = nullptr, event = nullptr;  // no event: a score-only note
  int kind = 0;                                                 // 64 a note, 2048 a pitch bend
  BYTE pitch = 0;                                               // a pitch bend's low data byte
  BYTE velocity = 0;                                            // a pitch bend's high data byte
  BYTE string = 0;
  signed char fret = 0;
  // The length in ticks; after fingering, for an event that is no note, its string mask.
  int length = 0;
  LONG scoreBlock = -1;  // the score-data entry of a score-only note
  int item = -1;         // its index there
  int links[3] = {-1, -1, -1};
  int origin = -1;  // in a working list, the element this copy stands for
  int noteKind = 1;
  BYTE linkKind = 0;

  bool IsNote() const { return kind == 64; }
  bool ScoreOnly() const { return !event && item >= 0; }
};

class CPosList1 {
 public:
  // Before the first element later than the time, searched from the hint, which is left at
  // the element inserted before (or at the new tail): equal times keep their order.
  void InsertByTime(size_t* hint, const CPos1& pos);
  void DeleteAll() { m_items.clear(); }
  std::vector<CPos1> m_items;
};

class CTab : public CPosList1 {
 public:
  CTab();
  // 1 to 16; another count is not taken.
  void SetStringCount(BYTE n);
  // Taken for a string below the count and a pitch of 0..127.
  void SetOpenPitch(BYTE string, int pitch);
  // 128 for a string at or above the count.
  int GetOpenPitch(BYTE string) const;
  // The segments of the list fingered, then the strings of the other events.
  void FingerList();

  int m_ticksPerQuarter = 960;
  BYTE m_stringCount = 6;
  BYTE m_openPitch[16];

 protected:
  int Last() const { return m_stringCount - 1; }
  // The end of the segment from `start` (exclusive) and whether it is a chord segment.
  size_t FindSegmentEnd(size_t start, bool* chord) const;
  void FingerChordSegment(size_t start, size_t end, int span);
  void FingerMelodySegment(size_t start, size_t end);
  // A chord's distinct pitches, ascending, given their strings and frets.
  struct Pitch {
    int pitch;
    int string = 0, fret = 0;
  };
  void FingerChord(std::vector<Pitch>* set) const;
  bool TryChordPosition(std::vector<Pitch>* set, int base, bool distinct, bool rising, bool adjacent) const;
  void FingerPhrase(const std::vector<size_t>& phrase, int highest, bool bent);
  bool TryPhrasePosition(const std::vector<size_t>& phrase, int base);
  void AssignEventStrings();
};

class CTabScr : public CTab {
 public:
  CTabScr() = default;
  explicit CTabScr(int ticksPerQuarter) { m_ticksPerQuarter = ticksPerQuarter; }
  // Every note its string and fret, every other event its string mask; chains of linked
  // score-only notes are fingered as one note that all its members share.
  bool AssignStrings();

  // Whether a score-only note starts a chain of linked notes.
  static bool HeadsChain(const CPos1& p);
  // Whether `p` joins a chain whose link numbers are `chain`; when it does, the chain takes
  // its link numbers.
  static bool JoinsChain(const CPos1& p, int chain[3]);
};

}  // namespace zep::staff
