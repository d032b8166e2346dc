// Reads arbitrary bytes as an earlier sequencer's song file for its score part: every length
// is bounded by its chunk and entry, so a damaged file ends the reading, never in a crash, a
// leak or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/afx/File.h"
#include "plugins/score/data/EarlierScore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  std::map<LONG, std::unique_ptr<zep::score::CArt>> groups;
  zep::score::ImportTables tables;
  zep::score::ReadEarlierScore(
      file,
      [&](LONG entry) {
        auto& g = groups[entry];
        g = std::make_unique<zep::score::CArt>(entry);
        return g.get();
      },
      &tables);
  return 0;
}
