// Helpers of the loader tests: a loader that keeps what it reported, and a library folder of
// rule files that goes away with the test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/shell/KadelUtil.h"

namespace kadeltest {

// Each report as "member|detail", and its message alone.
class RecordingLoader : public CKadelLoadMgr {
 public:
  using CKadelLoadMgr::CKadelLoadMgr;
  void DispErrMsg(CString, CString content, CString member, CString detail, int) override {
    said.push_back(member.str() + "|" + detail.str());
    messages.push_back(content.str());
  }
  std::vector<std::string> said;
  std::vector<std::string> messages;
};

struct RuleFolder {
  std::string dir;
  RuleFolder() {
    char tmpl[] = "/tmp/kadelrulXXXXXX";
    dir = mkdtemp(tmpl);
    CString lib(dir.c_str());
    CKadelUtil::SetLibPath(&lib);
  }
  ~RuleFolder() {
    CKadelUtil::SetLibPath(nullptr);
    std::system(("rm -rf " + dir).c_str());
  }
  RuleFolder(const RuleFolder&) = delete;
  void Write(const char* name, std::initializer_list<const char*> lines) const {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    for (const char* l : lines) std::fprintf(f, "%s\r\n", l);
    std::fclose(f);
  }
};

}  // namespace kadeltest
