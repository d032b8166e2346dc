// One step of the undo history (CUndo) and its records (CUndoObj).
#pragma once

#include <string>
#include <vector>

#include "main/song/SongEvent.h"
#include "main/song/Track.h"

// Record kinds.
inline constexpr int UNDO_TRACK_INSERT = 100, UNDO_TRACK_DELETE = 101, UNDO_TRACK_MOVE = 102,
                     UNDO_TRACK_DATA = 103;
inline constexpr int UNDO_BLOCK_INSERT = 201, UNDO_BLOCK_DELETE = 202, UNDO_BLOCK_MOVE = 203,
                     UNDO_BLOCK_SPLIT = 205, UNDO_BLOCK_UNLINK = 206, UNDO_BLOCK_END = 207;
inline constexpr int UNDO_EVENT_INSERT = 300, UNDO_EVENT_DELETE = 301, UNDO_EVENT_RETIME = 302,
                     UNDO_EVENT_CHANGE = 303;

// A kind and six values (positions or numbers, pointer-sized). `place` remembers the list
// neighbour an object left, so that putting it back restores the exact list order even among
// objects of equal time.
struct UndoRecord {
  int kind = 0;
  intptr_t v[6] = {};
  POSITION place = nullptr;

  POSITION Pos(int i) const { return reinterpret_cast<POSITION>(v[i - 1]); }
  void SetPos(int i, POSITION p) { v[i - 1] = reinterpret_cast<intptr_t>(p); }
  int Int(int i) const { return static_cast<int>(v[i - 1]); }
};

inline UndoRecord MakeUndoRecord(int kind, const void* a, const void* b = nullptr,
                                 const void* c = nullptr, const void* d = nullptr,
                                 intptr_t e = 0, intptr_t f = 0) {
  UndoRecord r;
  r.kind = kind;
  r.v[0] = reinterpret_cast<intptr_t>(a);
  r.v[1] = reinterpret_cast<intptr_t>(b);
  r.v[2] = reinterpret_cast<intptr_t>(c);
  r.v[3] = reinterpret_cast<intptr_t>(d);
  r.v[4] = e;
  r.v[5] = f;
  return r;
}

class CUndoObj {
 public:
  CUndoObj() = default;
  ~CUndoObj() {
    delete m_saved;
    delete m_savedTrack;
  }
  CUndoObj(const CUndoObj&) = delete;
  CUndoObj& operator=(const CUndoObj&) = delete;

  UndoRecord m_record;
  CSongEvent* m_saved = nullptr;  // kinds 302 and 303: the event data before the change
  TrackData* m_savedTrack = nullptr;  // kind 103: the track's settings on the other side of the step
};

class CUndo {
 public:
  CUndo() = default;
  ~CUndo() {
    for (CUndoObj* o : m_records) delete o;
  }
  CUndo(const CUndo&) = delete;
  CUndo& operator=(const CUndo&) = delete;

  std::string m_name;
  std::vector<CUndoObj*> m_records;
};
