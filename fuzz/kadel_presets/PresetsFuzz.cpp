// Arbitrary bytes as a preset tree file: a load either fails and leaves no tree, or gives a
// tree that, saved and loaded again, saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kadel/params/KadelPreset.h"
#include "platform/afx/File.h"

namespace {

std::vector<BYTE> Save(CKadelPresetTree& tree) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    tree.SerializePresets(ar);
    ar.Close();
  }
  const ULONGLONG n = file.GetLength();
  BYTE* p = file.Detach();
  std::vector<BYTE> out(p, p + n);
  free(p);
  return out;
}

int Load(std::vector<BYTE> bytes, CKadelPresetTree& tree) {
  if (bytes.empty()) bytes.push_back(0);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  const int r = tree.SerializePresets(ar);
  ar.Abort();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CKadelPresetTree first;
  if (Load(std::vector<BYTE>(data, data + size), first) != 1) {
    if (first.GetPresetInst(0)) abort();
    return 0;
  }
  const std::vector<BYTE> once = Save(first);
  CKadelPresetTree second;
  if (Load(once, second) != 1) abort();
  if (Save(second) != once) abort();
  return 0;
}
