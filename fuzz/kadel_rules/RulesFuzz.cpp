// Arbitrary rule text, loaded as the plug-in loads it (the loader manager's rule loading: includes
// from the library folder, initial settings, subroutines and sets); what loaded then runs once,
// event by event and set by set, over four fixed notes. Loading and running must end without a
// crash whatever the text. The library is a private folder of the target's with a few texts to
// include: one with a subroutine, one that includes it, and one that includes itself.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelUtil.h"

namespace {

// Made once per process, removed when it ends.
class Library {
 public:
  Library() {
    char folder[] = "/tmp/fuzz_kadel_rules_XXXXXX";
    if (!mkdtemp(folder)) return;
    m_folder = folder;
    Write("sub.rul", "#sub:20\n#in1:_val1\n#in2:_val2\n#func1:CKadelSrchValMore(_val1,_val2,&_val3)\n#out1:_val3\n");
    Write("nested.rul", "; a library text that includes another\n#include:sub.rul\n");
    Write("self.rul", "#include:self.rul\n");
    CString path((m_folder + "/").c_str());
    CKadelUtil::SetLibPath(&path);
  }
  ~Library() {
    for (const char* name : {"sub.rul", "nested.rul", "self.rul"}) unlink((m_folder + "/" + name).c_str());
    if (!m_folder.empty()) rmdir(m_folder.c_str());
  }

 private:
  void Write(const char* name, const char* text) { std::ofstream(m_folder + "/" + name) << text; }
  std::string m_folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Library library;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CKadelWrk wrk;
  CKadelWrkTrk* cond = wrk.NewTrk(0);
  wrk.SetMeasBlk(cond->NewBlk());
  CKadelWrkTrk* trk = wrk.NewTrk(0);
  CKadelWrkBlk* blk = trk->NewBlk();
  for (int i = 0; i < 4; ++i) {
    auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(i));
    e->SetStatus(0x90);
    e->SetPost1(static_cast<BYTE>(60 + 4 * i));
    e->SetPost2(80);
    e->SetGateTime(900);
    e->SetTime(960 * (i + 1), 1);
    e->SetFngrInfo(i, static_cast<BYTE>(i % 2), 1, 0);
    blk->Sort(e, 1);
  }
  CKadelExp exp;
  for (DWORD no : {0u, trk->GetTrkNo()}) {
    auto* t = new CKadelExpTrk(&exp, no, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
    exp.AddTail(t);
    t->AddTail(new CKadelExpBlk(t, 0));
  }
  CKadelRul rul(&wrk, nullptr, nullptr, nullptr, nullptr);

  CStringList text;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.AddTail(CString(line.c_str()));
    start = end + 1;
  }
  CKadelLoadMgr loader(&wrk, &exp, &rul, nullptr, nullptr, nullptr);
  loader.LoadRul(text);

  CKadelCreExpMgr mgr(&wrk, &exp, &rul);
  for (int mode = 0; mode < 2; ++mode) {
    rul.SetProcNest(mode);
    CKadelUtil::InitRand(1);
    mgr.Create();
    CStringList out;
    mgr.OutExpStrList(out);
  }
  return 0;
}
