// Arbitrary bytes as expression text, one line per "\n", over work data with a few numbered
// notes: the reader must end, and the expressions it took must write out as text that reads
// back, every line taken, to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelRul.h"

namespace {
struct Song {
  CKadelWrk wrk;
  CKadelRul rul{&wrk, nullptr, nullptr, nullptr, nullptr};
  CKadelExp exp;
  CKadelLoadMgr loader{&wrk, &exp, &rul, nullptr, nullptr, nullptr};
  Song() {
    CKadelWrkTrk* cond = wrk.NewTrk(0);
    wrk.SetMeasBlk(cond->NewBlk());
    CKadelWrkBlk* blk = wrk.NewTrk(0)->NewBlk();
    for (DWORD i = 0; i < 6; ++i) {
      auto* e = new CKadelWrkEvnt(blk, i);
      e->SetStatus(0x90);
      e->SetPost1(static_cast<BYTE>(60 + i));
      e->SetPost2(80);
      e->SetGateTime(240);
      e->SetTime(480 * i, 1);
      blk->Sort(e, 1);
    }
    wrk.Renumber();
  }
  int Load(CStringList& lines) { return loader.LoadExp(lines); }
  std::vector<std::string> Dump(CStringList& out) {
    out.RemoveAll();
    exp.GetStrList(out);
    std::vector<std::string> v;
    for (POSITION p = out.GetHeadPosition(); p;) v.push_back(out.GetNext(p).str());
    return v;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CStringList lines;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    lines.AddTail(CString(input.substr(start, end - start).c_str()));
    start = end + 1;
  }
  Song first;
  first.Load(lines);
  CStringList text;
  const std::vector<std::string> once = first.Dump(text);
  if (once.empty()) return 0;
  Song second;
  if (second.Load(text) != 0) abort();
  CStringList again;
  if (second.Dump(again) != once) abort();
  return 0;
}
