// What the partial-repeat marks of a block cover: one or two beats of a stave (kinds 37 and 38,
// under which other marks are not shown) or one, two or four measures (kinds 39-41, which show
// the sign instead of their notes).
#pragma once

#include <functional>

#include "interfaces/ScoreData.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"

class CStaffDoc;
class CStaffSetting;
class CStaffTables;

class CRepeatSpan : public CObject {
 public:
  // A mark of another kind, or one whose time cannot be placed, covers nothing.
  CRepeatSpan(const SCOREMARKRECORD& mark, CStaffDoc* doc, const CStaffTables* tables, const CStaffSetting* setting,
              int markKey, int linkOffset);
  ~CRepeatSpan() override = default;

  int m_start = 0;
  int m_length = 0;
  UINT m_firstMeasure = 0;
  UINT m_endMeasure = 0;
  BYTE m_stave = 0;
  BYTE m_kind = 0;
  int m_markTime = 0;
  int m_markKey = 0;
};

// The spans of one block; its owner deletes them with DeleteAll.
class CSymList : public CObject {
 public:
  CSymList() = default;
  ~CSymList() override = default;
  CSymList(const CSymList&) = delete;
  CSymList& operator=(const CSymList&) = delete;

  BOOL AddTail(CRepeatSpan* span);
  BOOL InsertBefore(POSITION pos, CRepeatSpan* span);
  // After every span that starts at or before `time`, from the cursor on; the cursor is left on
  // the span after the new one (null at the end).
  BOOL AddSorted(POSITION* cursor, int time, CRepeatSpan* span);
  void DeleteAll();
  // Stave bits (0x1, 0x10, 0x100) of the measure spans that cover the measure.
  UINT FindMarkAt(UINT measure) const;
  BOOL CoversTime(BYTE stave, int time) const;

  CPtrList m_spans{10};
  DWORD m_flag = 0;
};

// Adds a span, in time order, for every partial-repeat mark of the track; `tables` gives the
// beat table the beat repeats need, asked for only when there is one.
void AddTrackSpans(CSymList* list, CStaffDoc* doc, POSITION track, const CStaffSetting* setting,
                   const std::function<const CStaffTables*()>& tables);
