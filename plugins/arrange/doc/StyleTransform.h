// Style blocks through the clipboard and drag-and-drop: the "StyleWeaver" storage format with
// its one stream "Style" (a tag, the origin the times are measured from, the count and each
// block's archive form), read to paste, or only to preview what is being dragged.
#pragma once

#include <utility>
#include <vector>

#include "framework/view/EventTransform.h"
#include "plugins/arrange/doc/StyleBlk.h"

class CArrangeDoc;

class CStyleTransform {
 public:
  // Paste flags.
  static constexpr int kPaste = 0, kCopy = 1, kMove = 2;

  CStyleTransform();

  // A data source holding the selected blocks; null when none is selected.
  COleDataSource* CreateDataSource();
  // Writes the stream "Style" into the storage; FALSE with no block selected.
  BOOL WriteToStorage(IStorage* storage);
  BOOL ReadTag(IStorage* storage);
  // Fills the preview list with (start from the origin, length) of each block.
  BOOL ReadPreview(IStorage* storage);
  // Pastes the blocks at `time` in an undoable edit of its own named for the flags; a move
  // first removes the selected blocks.
  BOOL Paste(IStorage* storage, int flags, CArrangeDoc* doc, DWORD time);
  // The same inside the caller's edit.
  BOOL PasteInEdit(IStorage* storage, CArrangeDoc* doc, DWORD time);
  // The storage a data object offers under the format.
  IStorage* GetStorage(COleDataObject* data) { return m_format.GetStorage(data); }

  DWORD m_tag = 0;
  DWORD m_origin = 0;
  std::vector<std::pair<DWORD, DWORD>> m_preview;
  // The blocks selected on the canvas, which a copy writes and a move removes.
  std::vector<CStyleBlk*> m_selected;
  // The blocks the last paste made, in the stream's order (for the canvas to select).
  std::vector<CStyleBlk*> m_pasted;
  CClipFormat m_format;

 private:
  // Every block of the stream, read whole before anything is placed; FALSE on damage.
  BOOL Read(IStorage* storage, std::vector<CStyleBlk*>* blocks);
};
