// The arrangement an earlier sequencer's song file carries: a chunk image that begins with an
// "S4WH" header, part settings in "S4ST", one style block per "S4SB" and the blocks' pattern
// data in "S4WB" chunks. Every read stays inside its chunk and every chunk inside the image.
#pragma once

#include <memory>
#include <vector>

#include "plugins/arrange/doc/StyleBlk.h"

namespace arrange {

struct ImportedArrangement {
  // Both part settings and style blocks were found; nothing is taken otherwise.
  bool found = false;
  int transpose[kParts] = {};
  int info[kParts] = {};  // the transposition switch
  BOOL solo[kParts] = {};
  BOOL mute[kParts] = {};
  DWORD setupChannel = 1;
  // The blocks in the file's order, their events in song ticks on the given tracks and port.
  std::vector<std::unique_ptr<CStyleBlk>> blocks;
};

// Reads the image for a song of `timeBase` ticks a quarter; FALSE when it is no such file (no
// "S4WH" first, a format above 15, or a resolution of 0). A block whose chunk is too short for
// its fields, or whose times do not fit, is left out.
BOOL ReadArrangementImage(const std::vector<BYTE>& image, int timeBase, const POSITION* partTracks, int port,
                          CArrangeDoc* doc, ImportedArrangement* out);

}  // namespace arrange
