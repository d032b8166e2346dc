// Helpers of the note-and-expression file tests: a root that keeps what it reports, and an
// event placed at the end of a block.
#pragma once

#include <string>
#include <vector>

#include "kadel/loader/KadelDat.h"

namespace kadeltest {

// Each report as "member|detail".
class RecordingDat : public CKadelDat {
 public:
  void DispErrMsg(CString, CString, CString member, CString detail, int) override {
    reports.push_back(member.str() + "|" + detail.str());
  }
  std::vector<std::string> reports;
};

inline CKadelWrkEvnt* AddEvnt(CKadelWrkBlk* b, DWORD no, int64_t time, BYTE status) {
  auto* e = new CKadelWrkEvnt(b, no);
  e->SetStatus(status);
  e->SetTime(time, 0);
  b->AddTail(e, 1);
  return e;
}

}  // namespace kadeltest
