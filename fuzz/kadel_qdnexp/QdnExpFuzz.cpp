// Arbitrary bytes as a whole note-and-expression file: loading either fails or gives work and
// expression data that, saved and loaded again, save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelDat.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "platform/afx/File.h"

namespace {
struct Data {
  CKadelWrk wrk;
  CKadelExp exp;
  int Load(std::vector<BYTE> bytes) {
    if (bytes.empty()) bytes.push_back(0);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CKadelLoadMgr loader(&wrk, &exp, nullptr, nullptr, nullptr, nullptr);
    const int r = loader.LoadDat(&ar);
    ar.Close();
    return r;
  }
  // The file's bytes, or none when a part refused to be saved.
  std::vector<BYTE> Save() {
    CMemFile file;
    int rc = 0;
    {
      CArchive ar(&file, CArchive::store);
      CKadelDat dat;
      rc |= dat.SetWrk(&wrk) | dat.SetExp(&exp) | dat.SaveWrk(&ar) | dat.SaveExp(&ar);
      ar.Close();
    }
    const ULONGLONG n = file.GetLength();
    BYTE* p = file.Detach();
    std::vector<BYTE> out(p, p + n);
    free(p);
    if (rc) out.clear();
    return out;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Data first;
  if (first.Load(std::vector<BYTE>(data, data + size)) != 0) return 0;
  const std::vector<BYTE> once = first.Save();
  if (once.empty()) abort();  // what was read can be written
  Data second;
  if (second.Load(once) != 0) abort();
  if (second.Save() != once) abort();
  return 0;
}
