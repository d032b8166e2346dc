// Arbitrary bytes as the work part of a note-and-expression file: loading either fails or
// gives work data that, saved and loaded again, saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kadel/loader/KadelDat.h"
#include "platform/afx/File.h"

namespace {
int Load(std::vector<BYTE> bytes, CKadelWrk& w) {
  if (bytes.empty()) bytes.push_back(0);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  CKadelDat dat;
  const int r = dat.LoadWrk(&ar, &w);
  ar.Close();
  return r;
}

std::vector<BYTE> Save(CKadelWrk& w) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CKadelDat dat;
    dat.SetWrk(&w);
    dat.SaveWrk(&ar);
    ar.Close();
  }
  const ULONGLONG n = file.GetLength();
  BYTE* p = file.Detach();
  std::vector<BYTE> out(p, p + n);
  free(p);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CKadelWrk first;
  if (Load(std::vector<BYTE>(data, data + size), first) != 0) return 0;
  const std::vector<BYTE> once = Save(first);
  CKadelWrk second;
  if (Load(once, second) != 0) abort();
  if (Save(second) != once) abort();
  return 0;
}
