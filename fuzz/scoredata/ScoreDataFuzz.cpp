// Reads arbitrary bytes as the score data's stored groups and a score track: a damaged stream
// must end in the archive's exceptions, never in a crash, a leak or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "plugins/score/data/Art.h"
#include "plugins/score/data/Track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  zep::score::CArtMap map;
  zep::score::CTrack track(nullptr, nullptr);
  try {
    map.Serialize(ar);
    track.Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
  }
  return 0;
}
