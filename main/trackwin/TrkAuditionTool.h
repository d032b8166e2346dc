// The block area's audition tool: a click plays only the selected blocks, from the clicked time,
// until the next left click. Every other block is muted for the time, the tracks of the played
// blocks unmuted, and all is put back afterwards.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/view/EditTools.h"

class CBrevanoDoc;
class CTrkBlkRoll;

// What an audition changed, kept by the blocks' and tracks' own handles: a block keeps its handle
// when an edit moves it (to another track too), so flags go back to the right blocks whatever
// was edited while the audition played.
struct BlockAuditionState {
  std::unordered_map<POSITION, DWORD> blockFlags;  // every block's mute flag before the audition
  std::vector<std::pair<POSITION, DWORD>> unmutedTracks;  // each with its mute flag before
};

// One undoable step: every block after the conductor track muted, then the selected blocks and
// their tracks unmuted, the song located to `tick`. False (nothing changed) when the step
// cannot open.
bool MuteAllButSelectedBlocks(CBrevanoDoc* song, int tick, BlockAuditionState* state);
// One undoable step giving back what `state` records, to the blocks and tracks still in the song.
// False (nothing changed) when the step cannot open.
bool RestoreAfterAudition(CBrevanoDoc* song, const BlockAuditionState& state);

class CTrkAuditionTool : public CTool {
  DECLARE_DYNAMIC(CTrkAuditionTool)
 public:
  static constexpr UINT_PTR kCursorTimer = 8;
  static constexpr UINT kCursorPeriodMs = 250;

  CTrkAuditionTool(CTrkBlkRoll* pane, CBrevanoDoc* song);
  void OnLButtonDown(UINT flags, int x, int y) override;
  // The audition from `tick`: mute, play, wait for the user, stop and restore.
  void Audition(int tick);

 private:
  // Follows the messages while the pane holds the mouse; returns when the user ends it.
  void RunLoop(int tick);

  CTrkBlkRoll* m_roll;
  CBrevanoDoc* m_song;
};
