// The editors' Repeat command: the events of a range of the current block, or only the
// selected ones in it, copied a number of times back to back from an insert location. The
// dialog proposes the selection's measures, or the play position's measure.
#pragma once

#include <vector>

#include "framework/plugins/RepeatDlg.h"

// Times relative to the block's start.
struct CRepeatRange {
  POSITION track;
  POSITION block;
  int64_t start;
  int64_t end;
  int64_t insert;
};

class CEventRepeatDlg : public CRepeatDlg {
 public:
  CEventRepeatDlg(CPlugSysDoc* document, LPCTSTR title, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  int RepeatEvents(int start, int end, int insert) override;
  int RepeatAlternate(int, int, int) override { return E_FAIL; }

  int RepeatSelected(const std::vector<POSITION>& selected, const CRepeatRange& range);
  int RepeatRange(const CRepeatRange& range);
  // 0 copies inserted, 1 the event lies outside the range, E_FAIL an insertion failed.
  int InsertCopies(const CRepeatRange& range, const tagMPEVENT& record);

 protected:
  // The current track and block (of a CPlugDoc).
  BOOL CurrentBlock(POSITION* track, POSITION* block) const;
  // Ends the copying with a message of the string table; the dialog stays open.
  virtual int Refuse(UINT message);
  // Inserts a copy of each record in one edit named by the title; with clearSelection the
  // song's event selection is cleared first when any record lies in the range. noneMessage is
  // shown when none does.
  int CopyAll(const std::vector<tagMPEVENT>& records, const CRepeatRange& range, BOOL clearSelection,
              UINT noneMessage);
};
