// Arbitrary bytes as a bitmap file: a read either fails and holds nothing, or gives a bitmap
// whose parts lie within the bytes, which written and read again writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kadel/shell/KadelMessage.h"
#include "kadel/ui/KadelDib.h"

namespace {

int Quiet(const char*, const char*, UINT) { return 1; }

std::vector<BYTE> Written(zep::kadel::ui::CDib& dib) {
  CMemFile out;
  if (!dib.Write(&out)) abort();
  const ULONGLONG n = out.GetLength();
  BYTE* p = out.Detach();
  std::vector<BYTE> bytes(p, p + n);
  free(p);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  zep::kadel::SetMessageBoxHook(Quiet);
  std::vector<BYTE> bytes(data, data + size);
  if (bytes.empty()) bytes.push_back(0);
  CMemFile file(bytes.data(), static_cast<UINT>(size));
  zep::kadel::ui::CDib dib;
  if (!dib.Read(&file)) {
    if (dib.Header() || dib.Bits()) abort();
    return 0;
  }
  if (dib.ImageSize() > size || dib.ColorCount() > 256) abort();
  const std::vector<BYTE> first = Written(dib);
  CMemFile again(const_cast<BYTE*>(first.data()), static_cast<UINT>(first.size()));
  zep::kadel::ui::CDib second;
  if (!second.Read(&again)) abort();
  if (Written(second) != first) abort();
  return 0;
}
