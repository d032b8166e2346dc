// The rule-text reader of the loader: include lines, init sections, subroutines and sets into
// the rule data; and the completion of the expression data over the work data.
#include <cstring>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/loader/LoaderTexts.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulInit.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/rules/KadelRulUtil.h"

namespace {
namespace text = zep::kadel::text;

bool Begins(const CString& line, const char* head) {
  return std::strncmp(static_cast<const char*>(line), head, std::strlen(head)) == 0;
}

// Splits lines into groups that each start at a line beginning with `head` (lines before the
// first such line form the first group); empty lines and comment lines are dropped.
template <typename Load>
int LoadGroups(CStringList& lines, const char* head, Load load) {
  int result = 0;
  CStringList group;
  auto flush = [&] {
    if (group.IsEmpty()) return;
    if (load(group)) result = 1;
    group.RemoveAll();
  };
  for (POSITION p = lines.GetHeadPosition(); p;) {
    const CString& line = lines.GetNext(p);
    if (line.IsEmpty() || line[0] == ';') continue;
    if (Begins(line, head)) flush();
    group.AddTail(line);
  }
  flush();
  return result;
}

CString Numbered(const char* label, int no) {
  CString detail = label;
  if (no < 0) {
    detail += text::kLoadRulUndefined;
  } else {
    CString n;
    n.Format("%d", no);
    detail += n;
  }
  return detail;
}

// Loads a new set or subroutine and hands it to the rule data; a failure is reported with the
// number it read and the object goes.
template <typename T, typename Number>
int LoadInto(T* made, CStringList& lines, CKadelRul* rul, const char* content, const char* member, const char* label,
             Number number, POSITION (CKadelRul::*add)(CKadelRulSet*), CKadelLoadMgr* loader) {
  if (const int r = made->Load(lines)) {
    loader->DispErrMsg(text::kLoadRulTitle, content, member, Numbered(label, number(made)), 0);
    delete made;
    return r;
  }
  (rul->*add)(made);
  return 0;
}
}  // namespace

int CKadelLoadMgr::LoadRul(CStringList& lines) {
  if (!m_rul) return 0;
  m_rul->Clear();
  CStringList work;
  CString errLine;
  if (const int r = CKadelRulUtil::Expand(lines, CString(), work, errLine)) {
    DispErrMsg(text::kLoadRulTitle, text::kLoadRulInclude, "LoadRul", errLine, 1);
    return r;
  }
  // A failed init section or subroutine does not stop the loading, but the result tells of it.
  int failed = 0;
  CStringList first, second, subs;
  CKadelRulUtil::GetRulInit(work, first, errLine);
  if (!first.IsEmpty() && LoadRulInit(0, first)) failed = 1;
  CKadelRulUtil::GetRulInit(work, second, errLine);
  if (!second.IsEmpty() && LoadRulInit(first.IsEmpty() ? 0 : 1, second)) failed = 1;
  CKadelRulUtil::GetRulSub(work, subs, errLine);
  if (!subs.IsEmpty() && LoadRulSubAll(subs)) failed = 1;
  if (const int r = SetProcNest()) return r;
  if (work.IsEmpty()) return 1;
  if (LoadGroups(work, "#set:", [this](CStringList& g) { return LoadRulSet(g); })) failed = 1;
  return failed;
}

int CKadelLoadMgr::LoadRulInit(int index, CStringList& lines) {
  if (!m_wrk || !m_rul || (index != 0 && index != 1)) return 1;
  CKadelRulInit* init = m_rul->GetInit(index);
  if (!init) return 1;
  if (const int r = init->Load(lines)) {
    DispErrMsg(text::kLoadRulTitle, text::kLoadRulInit, "LoadRulInit", CString(), 1);
    return r;
  }
  return 0;
}

int CKadelLoadMgr::LoadRulSubAll(CStringList& lines) {
  if (!m_wrk || !m_rul) return 1;
  return LoadGroups(lines, "#sub:", [this](CStringList& g) { return LoadRulSub(g); });
}

int CKadelLoadMgr::LoadRulSet(CStringList& lines) {
  if (!m_wrk || !m_rul) return 1;
  return LoadInto(new CKadelRulSet(m_rul, m_wrk), lines, m_rul, text::kLoadRulSet, "LoadRulSet", text::kLoadRulSetNo,
                  [](CKadelRulSet* s) { return s->GetSetNo(); }, &CKadelRul::AddTail, this);
}

int CKadelLoadMgr::LoadRulSub(CStringList& lines) {
  if (!m_wrk || !m_rul) return 1;
  return LoadInto(new CKadelRulSub(m_rul, m_wrk), lines, m_rul, text::kLoadRulSub, "LoadRulSub", text::kLoadRulSubNo,
                  [](CKadelRulSub* s) { return s->GetSubNo(); }, &CKadelRul::AddSubTail, this);
}

int CKadelLoadMgr::SetProcNest() {
  if (!m_rul) return 1;
  CKadelRulInit* holder = nullptr;
  for (int i = 0; i < 2; ++i) {
    CKadelRulInit* init = m_rul->GetInit(i);
    if (!init || !init->GetProcNestFlag()) continue;
    if (holder) return 1;  // both sections set the nesting
    holder = init;
  }
  m_rul->SetProcNestFlag(1);
  m_rul->SetProcNest(holder ? holder->GetProcNest() : 0);
  m_rul->SetDirection(holder ? holder->GetDirection() : 0);
  return 0;
}

int CKadelLoadMgr::CheckExp() {
  if (!m_wrk || !m_exp) return 1;
  for (POSITION tp = m_wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* wt = m_wrk->GetNext(tp);
    CKadelExpTrk* et = nullptr;
    for (POSITION bp = wt->GetHeadPos(); bp;) {
      CKadelWrkBlk* wb = wt->GetNext(bp);
      if (!et) {
        et = m_exp->GetPtrByNo(wt->GetTrkNo());
        if (!et) {
          et = new CKadelExpTrk(m_exp, wt->GetTrkNo(), wt->GetCh(), wt->GetPort());
          et->SetWrkTrk(wt);
          m_exp->AddTail(et);
        }
      }
      if (et->GetPtrByNo(wb->GetBlkNo())) continue;
      auto* eb = new CKadelExpBlk(et, wb->GetBlkNo());
      eb->SetWrkBlk(wb);
      et->AddTail(eb);
    }
  }
  return 0;
}

int CKadelLoadMgr::PasnExp() { return m_exp && m_pasn ? m_exp->PasnExp(m_pasn) : 1; }
