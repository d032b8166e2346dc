// Edit > Repeat on the track window: the framework's repeat dialog with "Insert as a Link
// Block", starting from the block area's marked range, the selected blocks or the song position, copying the blocks of the
// range a number of times as normal or link blocks, as one undoable step.
#pragma once

#include "framework/plugins/RepeatCopyDlg.h"

class CBrevanoDoc;
class CTrkBlkRoll;

class CTrackRepeatDlg : public CRepeatCopyDlg {
 public:
  static constexpr UINT IDS_NO_SELECTED_BLOCK = 3024, IDS_NO_BLOCK = 3026;
  // `client`: the track window's song client, which the dialog's time fields convert with.
  // `roll`: the block area whose marked range the dialog starts from; may be null.
  CTrackRepeatDlg(CBrevanoDoc* song, CPlugSysDoc* client, LPCTSTR caption, CTrkBlkRoll* roll, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // 0 done, 1 nothing in the range (said, the dialog stays), below 0 failed.
  int RepeatCopy(int from, int to, int insert) override;

 private:
  // Copies of one block, `count` of them `spacing` apart from `first`.
  bool RepeatBlock(POSITION track, POSITION block, int first, int spacing);
  CBrevanoDoc* m_song;
  CTrkBlkRoll* m_roll;
};
