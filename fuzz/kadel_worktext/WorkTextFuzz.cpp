// Arbitrary bytes as work text, one line per "\n": the reader must end, and what it read
// must write out as work text that reads back to the same lines. The same bytes then go
// through the readers of event references, which either succeed or leave the work data's
// position table as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kadel/loader/KadelLoadMgr.h"

namespace {
int Entries(CKadelWrk& w) { return w.GetEvntPosArray()->GetCount(); }

void References(CKadelWrk& w, const std::string& text) {
  CKadelLoadMgr loader(&w, nullptr, nullptr, nullptr, nullptr, nullptr);
  const int before = Entries(w);
  for (int create = 0; create < 2; ++create) {
    auto* list = new CKadelEvntList;
    CExString rest(text.c_str());
    const DWORD count = 1 + static_cast<DWORD>(text.size() % 7);
    const int r = create ? loader.LoadWrkEvntList2(rest, count, &list) : loader.LoadWrkEvntList(rest, count, &list);
    if (r == 0 && (!list || list->GetCount() > static_cast<int>(count))) abort();
    if (r != 0 && Entries(w) != before) abort();
    if (create && r == 0)
      for (POSITION p = list->GetHeadPosition(); p;) {
        CKadelWrkEvnt* e = list->GetNext(p);
        w.DeleteEvntPos(e);
        delete e;
      }
    delete list;
  }
  if (Entries(w) != before) abort();
}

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
  References(first, std::string(reinterpret_cast<const char*>(data), size));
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
