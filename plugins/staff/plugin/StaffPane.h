// Where the staff view gets its staff pane: the installed factory's pane, else the stand-in.
#pragma once

#include <vector>

#include "plugins/staff/plugin/CaretRollWnd.h"

using StaffPaneFactory = CCaretRollWnd* (*)(CStaffDoc* document);
// Installed once by the module (null puts the stand-in back).
void SetStaffPaneFactory(StaffPaneFactory factory);
CCaretRollWnd* CreateStaffPane(CStaffDoc* document);
// The style the view creates it with: a visible child that scrolls both ways, at its edges too
// while something is dragged over it.
inline constexpr DWORD kStaffPaneStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;

// What every staff pane shows: the saved track numbers, else the tracks of the song's selected
// blocks, else every MIDI track (read inside the caller's read bracket).
std::vector<POSITION> ShownStaffTracks(CStaffDoc* document);
// The blocks of a track as the page's block combo lists them.
std::vector<CEditorPane::ShownBlock> TrackShownBlocks(CPlugSysDoc* document, POSITION track);
