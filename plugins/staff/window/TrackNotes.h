// The host's note events of a shown track, as the pane's editing walks them.
#pragma once

#include <functional>
#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/win32/Types.h"

class CStaffDoc;
struct tagMPEVENT;

namespace zep::staff {

// A note event of a track's ordinary blocks: block, event, absolute time, selected.
struct TrackNote {
  POSITION block, event;
  int time;
  bool selected;
  int key = 0, length = 0;
  bool scored = false;  // sounds a note the score data keeps
  LONG art = -1;        // the score object it sounds
  int channel = 0;
  bool tagged = false;  // a tagged data event: its key in data byte 1, its length from byte 4
};

// Every note event of the track's ordinary blocks (link blocks left out), in block and event
// order, with the tagged data events when asked; inside a read bracket.
std::vector<TrackNote> NotesOf(CStaffDoc* doc, POSITION track, bool withTagged = false);

// The length a tagged data event keeps in its data bytes 4 to 7, lowest byte first.
int TaggedDataLength(const tagMPEVENT& e);
void SetTaggedDataLength(tagMPEVENT* e, int length);

// Inside a read bracket: the song's selected events (the selection rebuilt first), block by
// block with the block's track, each block's in the order its selection keeps them; `each`
// answers false to stop the walk.
void ForEachSelectedBlock(CStaffDoc* doc,
                          const std::function<bool(POSITION track, POSITION block, const std::vector<POSITION>& events)>& each);

// The block can be edited: it reads, and it is no link block.
bool PlainBlock(CStaffDoc* doc, POSITION track, POSITION block);

// The undo name of a string of the table, the fallback when the table has none.
CString UndoNameOf(UINT id, LPCSTR fallback);
// The undo name of a deletion of the pane's own: "Delete event".
CString DeleteEventName();

}  // namespace zep::staff
