// Feeds arbitrary bytes to the arranger's readers: the first byte picks the style file reader
// (every section extracted, loaded into a player and played a measure), the archive form of a
// style block, or the arrangement of an earlier sequencer's song file; the rest are the bytes.
#include <cstring>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/doc/StyleImport.h"
#include "plugins/arrange/style/StyleFile.h"

namespace {

void StyleFile(const BYTE* data, size_t size) {
  arrange::CStyleFile file;
  if (!file.ReadImage(std::vector<BYTE>(data, data + size), "fuzz.sty", 960)) return;
  for (int i = 0; i < file.GetSectionCount() && i < 8; ++i) {
    arrange::CStylePlayer player;
    if (!player.LoadSection(file, i, 0, 3840, 960, nullptr, 1)) continue;
    player.Start(0, nullptr, 0, TRUE, TRUE);
    player.PlayTicks(0, 3839, nullptr, TRUE);
    player.AllNotesOff(3840, nullptr);
  }
}

void BlockArchive(const BYTE* data, size_t size) {
  std::vector<BYTE> copy(data, data + size);
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  CArchive ar(&file, CArchive::load);
  CStyleBlk block(nullptr);
  try {
    block.Archive(ar);
  } catch (CException* e) {
    e->Delete();
  }
  ar.Abort();
}

void EarlierSong(const BYTE* data, size_t size) {
  arrange::ImportedArrangement got;
  arrange::ReadArrangementImage(std::vector<BYTE>(data, data + size), 960, nullptr, 1, nullptr, &got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: StyleFile(data + 1, size - 1); break;
    case 1: BlockArchive(data + 1, size - 1); break;
    default: EarlierSong(data + 1, size - 1); break;
  }
  return 0;
}
