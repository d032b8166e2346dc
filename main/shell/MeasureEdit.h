// Measures inserted into or deleted from a whole song: the conductor track's events shifted
// event by event, every other track's blocks split at the edges and moved or deleted. Each is one
// undoable step; a step that fails half-way is taken back whole, so the song is never left with
// some tracks shifted and others not.
#pragma once

class CBrevanoDoc;

enum class MeasureEditResult {
  kDone,
  kNotOpened,  // the undoable edit could not be opened: nothing changed
  kFailed,     // a split, move, insertion or deletion failed: the song is as it was
};

// `count` measures of `numerator` / 2^`power` (power 0 for a whole note up to 5 for a 32nd)
// before measure `from` (1-based).
MeasureEditResult InsertMeasures(CBrevanoDoc* song, int from, int numerator, int power, int count, const char* undoName);
// Measures `from` up to (not including) `to`; `from` must lie before `to`.
MeasureEditResult DeleteMeasures(CBrevanoDoc* song, int from, int to, const char* undoName);
