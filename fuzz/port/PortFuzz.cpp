// Feeds arbitrary bytes to the "Port" stream reader (the song's MIDI port map); what it reads
// is stored again and read back.
#include <vector>

#include "main/song/PortMap.h"
#include "main/song/SongArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<BYTE> bytes(data, data + size);
  CMidiPortMap map;
  if (LoadFromBytes(bytes, [&](CArchive& ar) { map.Serialize(ar); })) {
    const std::vector<BYTE> stored = StoreToBytes([&](CArchive& ar) { map.Serialize(ar); });
    CMidiPortMap again;
    LoadFromBytes(stored, [&](CArchive& ar) { again.Serialize(ar); });
  }
  return 0;
}
