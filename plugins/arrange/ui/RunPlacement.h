// The style blocks an auto-arrangement lays out: the engine's scenes as Main sections with
// their fills over the analysed range, then an intro before the first scene and an ending
// after the range, each as long as its section.
#pragma once

#include <vector>

#include "plugins/arrange/style/StyleFile.h"

class CArrangeCanvas;
class CEditor;
class CStyleBlk;

namespace arrange {

struct RunScene {
  int start, end;  // measures, the end exclusive
  int variation;   // the Main section; -1 none
  BOOL fill;       // ends in a fill
};

// A section's length in whole measures of the style's meter.
int SectionMeasures(const CStyleFile& style, int index, int ticksPerQuarter);

class CRunPlacement {
 public:
  CRunPlacement(CEditor* editor, CArrangeCanvas* canvas) : m_editor(editor), m_canvas(canvas) {}
  // Blocks across [t0, t1) split or pushed out, then the scenes' blocks, in one
  // "Create Style Block" step; FALSE when the edit could not be opened.
  BOOL PlaceScenes(const CStyleFile& style, const std::vector<RunScene>& scenes, int64_t t0, int64_t t1);
  // A range [t0, t1] made ready for a run that keeps its blocks: with no block over it one Main
  // block fills it (TRUE); otherwise the blocks reaching over its ends are cut back to it (or
  // removed when nothing would be left) and its gaps of more than 2 ticks get Main blocks.
  // One "Create Style Block" step, opened only when something changes.
  BOOL PrepareRange(const CStyleFile& style, int64_t t0, int64_t t1);
  // The intro before measure `first` and the ending after measure `rangeEnd` (settings bytes 3
  // and 4: 0 add, 1 no, 2 rhythm only), in one step; the measure the song is located to.
  int AddIntroAndEnding(int first, int rangeStart, int rangeEnd, BYTE intro, BYTE ending);
  // A block of a section placed and shown (parts 10-15 muted for rhythm only).
  CStyleBlk* AddSectionBlock(const CStyleFile& style, int section, int64_t top, int64_t end, bool rhythmOnly);
  // Blocks starting or ending in [a, b), or covering it, removed.
  void RemoveBlocksBetween(int64_t a, int64_t b, bool fromEnd);
  // The section letter of a block's section name ("Fill In AB" gives A, "Main B" gives B).
  static CString SectionLetter(const CString& name, bool fourMains);

 private:
  void ClearRange(int64_t t0, int64_t t1);
  // The intro or ending section ("Intro A", ...) of a block's style, read into `style`; -1 none.
  int FrameSection(CStyleBlk* next, const char* kind, CStyleFile& style);
  std::vector<CStyleBlk*> Blocks();
  CEditor* m_editor;
  CArrangeCanvas* m_canvas;
};

}  // namespace arrange
