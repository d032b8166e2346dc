// Reads arbitrary bytes as an ornament template and places what was read: a damaged file must
// end in a refusal, never in a crash, a leak, an overflow or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/score/articulation/Placement.h"
#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/Evnt.h"

using namespace zep::score;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr LONG kResolutions[] = {480, 960, 96, 1};
  const LONG resolution = kResolutions[data[0] % 4];
  std::vector<BYTE> bytes(data + 1, data + size);
  CTemplateReader reader(resolution);
  CPosList1 list;
  reader.ReadBytes(bytes, &list);
  const int key = GetTemplateKey(list);
  CPos1 note;
  note.m_kind = kEvNote;
  note.m_time = 960;
  note.m_duration = 1920;
  note.m_bytes[0] = 67;
  note.m_bytes[1] = 90;
  note.m_bytes[2] = 67;
  CKeyPlacement(resolution).PlaceInKey(list, key, note, data[0] % 30, 3, 4);
  CPhrasePlacer phrases(resolution);
  phrases.PlaceOnNote(list, note, 9);
  phrases.FitToLength(list, key, note, 1, 0, 0);
  return 0;
}
