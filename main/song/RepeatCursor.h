// The repeat cursor turns the repeat marks of the conductor track (repeat bars, endings,
// Dal Segno, D.C, Fine, ToCoda, Coda, measure repeats) into the order the song plays in: a
// list of jumps (at tick `from` continue at tick `to`) and stops, in play order.
#pragma once

#include <list>
#include <vector>

#include "platform/win32/Types.h"

class CBrevanoDoc;

struct PlayRecord {
  DWORD kind = 0;  // low byte: 1 repeat, 3 Dal Segno, 5 D.C, 6/7 stop, 8 ToCoda, 12-14, 15
  int from = 0;
  int to = 0;
};

class RepeatCursor {
 public:
  // Builds the play list and positions the cursor at `tick`; 0 (and an empty list) on failure.
  int Build(int tick, CBrevanoDoc* doc);
  // 0 without a current record or when its from tick is outside [from, to); else copies it and
  // returns 2 for a stop, 1 for a jump. Does not move.
  int Query(int from, int to, PlayRecord* out) const;
  // 1 when a record is current after moving on, 0 at the end.
  int Next();
  // 0 at the end; else the current record's ticks, 2 for a stop (not moving), 1 for a jump
  // (moving on).
  int Take(int* from, int* to);
  const std::vector<PlayRecord>& PlayList() const { return m_play; }

 private:
  struct Mark {
    int tick;
    BYTE type;
    BYTE count;
  };
  bool ReadMarks(std::vector<Mark>* marks) const;
  int FirstEventMeasureTick() const;
  int RoundToMeasure(int tick) const;
  int MeasureStart(int tick, int measuresAfter) const;
  void ResetEndings();
  void ExpandMeasureRepeat(const Mark& m);
  int SpanStart(const Mark& m) const { return RoundToMeasure(m.tick); }
  int SpanEnd(const Mark& m) const { return MeasureStart(SpanStart(m), m.count); }
  bool ResolveEndings();
  void Unroll();

  std::vector<PlayRecord> m_play;
  size_t m_current = 0;
  CBrevanoDoc* m_doc = nullptr;
  int m_repeatStart = 0;
  int m_top = 0;
  int m_jumpCount = 1;
  int m_opened = 0;
  int m_closed = 0;
  BYTE m_endingMask[7] = {};
  int m_passStart[7] = {};
  int m_passEnd[7] = {};
  bool m_taken = false;
  std::list<PlayRecord> m_work;
  std::list<Mark> m_pending;
};
