// Arbitrary bytes as work text, one line per "\n": the reader must end, and what it read
// must write out as work text that reads back to the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kadel/loader/KadelLoadMgr.h"

namespace {
void Dump(CKadelWrk& w, std::string* out) {
  CStringList lines;
  w.GetStrList(lines, 0x7FFFFFFF, 0);
  for (POSITION p = lines.GetHeadPosition(); p;) *out += lines.GetNext(p).str() + "\n";
}

void Split(const std::string& text, CStringList& lines) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.AddTail(CString(text.substr(start, end - start).c_str()));
    start = end + 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  CStringList lines;
  Split(std::string(reinterpret_cast<const char*>(data), size), lines);
  CKadelWrk first;
  CKadelLoadMgr loader(&first, nullptr, nullptr, nullptr, nullptr, nullptr);
  loader.LoadWrk(lines);
  std::string once;
  Dump(first, &once);
  if (once.empty()) return 0;
  CStringList again;
  Split(once.substr(0, once.size() - 1), again);
  CKadelWrk second;
  CKadelLoadMgr reloader(&second, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (reloader.LoadWrk(again) != 0) abort();
  std::string twice;
  Dump(second, &twice);
  if (twice != once) abort();
  return 0;
}
