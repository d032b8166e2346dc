// Small expression trees over the work data of WorkFixture.h: a root with track 1 and block 0
// linked to the work block, a port/channel entry whose block 0 is that work block, and a
// recording hook for the texts an expression hands to DispErrMsg.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/tests/WorkFixture.h"

namespace kadeltest {

// The texts an expression of kind T handed over (message, detail, where, value).
template <class T>
class Heard : public T {
 public:
  using T::T;
  void DispErrMsg(CString msg, CString detail, CString where, CString value) override {
    said.push_back({msg.str(), detail.str(), where.str(), value.str()});
  }
  // The run-time class stays T's, so the kind tables treat it as T.
  std::vector<std::vector<std::string>> said;
};

struct ExpTree {
  Work w;
  CKadelExp exp;
  CKadelExpTrk* trk;
  CKadelExpBlk* blk;
  CKadelPasn pasn{nullptr, nullptr};

  ExpTree() {
    trk = new CKadelExpTrk(&exp, w.trk->GetTrkNo(), static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
    exp.AddTail(trk);
    trk->SetWrkTrk(w.trk);
    blk = new CKadelExpBlk(trk, 0);
    trk->AddTail(blk);
    blk->SetWrkBlk(w.blk);
  }

  // Adds the expression to the block and gives the block's expressions their port/channel entry.
  template <class T>
  T* Add(T* e) {
    blk->AddTail(e);
    blk->PasnExp(&pasn);
    return e;
  }

  // `mid` becomes a copy of the work data whose tracks know their source numbers, as the
  // intermediate work data does.
  void CopyTo(CKadelWrk& mid) const {
    mid = w.wrk;
    for (POSITION p = mid.GetHeadPos(); p;) {
      CKadelWrkTrk* trk = mid.GetNext(p);
      trk->SetOrigTrkNo(trk->GetTrkNo());
    }
  }

  // A list of work events, for the kinds' constructors.
  static std::unique_ptr<CKadelEvntList> List(std::initializer_list<CKadelWrkEvnt*> events) {
    auto list = std::make_unique<CKadelEvntList>();
    for (auto* e : events) list->AddTail(e);
    return list;
  }
};

// The velocities of the block's note-ons, in list order.
inline std::vector<int> Velos(CKadelWrkBlk* blk) {
  std::vector<int> out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0x90) out.push_back(e->GetPost2());
  }
  return out;
}

inline std::vector<std::string> Lines(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
  return out;
}

// The expression's text line, or "" when it has none.
inline std::string Line(CKadelExpEvnt* e) {
  CStringList out;
  if (e->GetStrList(out) != 0 || out.IsEmpty()) return "";
  return out.GetHead().str();
}

// The text line of a copy of the expression made for the block, or "<no copy>".
inline std::string CopiedLine(CKadelExpEvnt* e, CKadelExpBlk* blk) {
  CKadelExpEvnt* copy = nullptr;
  if (CKadelExpUtil::CopyEvnt(e, &copy, blk, e->GetEvntNo(), nullptr) != 0 || !copy) return "<no copy>";
  std::string line = Line(copy);
  delete copy;
  return line;
}

// Keeps the error list alive while a test reads the records.
struct ErrList {
  ErrList() { CKadelErr::Attach(); }
  ~ErrList() { CKadelErr::Detach(); }
  static std::string LastDetail() {
    CString content, cls, member, detail;
    CKadelErr::Get(content, cls, member, detail);
    return detail.str();
  }
  static std::string LastContent() {
    CString content, cls, member, detail;
    CKadelErr::Get(content, cls, member, detail);
    return content.str();
  }
};

}  // namespace kadeltest
