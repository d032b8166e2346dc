/*
 * Turns a stored expression call into text and marks the events that its arguments name.
 * GetExpEvnt puts the name around the result of GetArgument, which walks the element list and
 * recurses into groups; SetSearchFlag walks the same kind of list but sets a flag on work events
 * instead. The call owns its argument list, while the rule set and the condition value are
 * pointers it never deletes. The texts show what the variables hold at that moment, so they differ
 * from one run of the rule set to the next.
 */
#include "kadel/rules/KadelRulExpEvnt.h"

#include <cstring>

#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/search/KadelSrchEvnt.h"

IMPLEMENT_DYNAMIC(CKadelRulExpEvnt, CObject)

namespace {
bool Is(const CObject* o, const char* name) {
  // Compares the exact class name, so an object of a derived class does not match, and a null
  // object gives false.
  return o && std::strcmp(o->GetRuntimeClass()->m_lpszClassName, name) == 0;
}
// A value as the search functions take an integer: cut toward zero, its low 32 bits (a bare
// cast is undefined for a value out of range or not a number).
CString Int(double v) {
  CString s;
  s.Format("%d", zep::kadel::srch::Low32(v));
  return s;
}
}  // namespace

// The rule set and the number stay as the constructor set them. The condition pointer is copied as
// it is and still names the source's variable until CKadelRulSet::CopyFrom redirects it.
void CKadelRulExpEvnt::CopyFrom(const CKadelRulExpEvnt& src) {
  m_name = src.m_name;
  CopyRulElmList(src.m_args);
  m_cond = src.m_cond;
  m_searched = src.m_searched;
  m_mstr = src.m_mstr;
}

void CKadelRulExpEvnt::NewRulElmList() {
  DeleteRulElmList();
  m_args = new CKadelRulElmList;
}

void CKadelRulExpEvnt::DeleteRulElmList() {
  CKadelRulElm::ClearList(m_args);
  delete m_args;
  m_args = nullptr;
}

void CKadelRulExpEvnt::CopyRulElmList(const CKadelRulElmList* src) {
  if (!m_args) NewRulElmList();
  ClearRulElmList();
  CKadelRulElm::CopyList(src, m_args);
}

void CKadelRulExpEvnt::SetRulElmList(CKadelRulElmList* list) {
  // Without this test, handing back the current list would free it and then keep the dangling
  // pointer.
  if (list == m_args) return;
  DeleteRulElmList();
  m_args = list;
}

CString CKadelRulExpEvnt::GetArgument(CKadelRulElmList* list) {
  CString out;
  if (!list) return out;
  bool first = true;
  // Holds the count of the latest event array for a "vary" output that follows it: after an array
  // of 3, SetData(3) is called on that output. Each recursion starts again at 0.
  int lastCount = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelRulElm* e = list->GetNext(p);
    if (!e) continue;
    const double factor = e->GetPlus() ? 1.0 : -1.0;
    CKadelRulData* r = e->RulData();
    const unsigned char t = e->GetDataType();
    CString text;
    bool has = true;
    if (!r && e->RulElmList()) {
      // A group of two events numbered 5 and 6 becomes "2{:w5, :w6}".
      text = Int(e->RulElmList()->GetCount()) + "{" + GetArgument(e->RulElmList()) + "}";
    } else if (!r) {
      // For a constant the text wins over the number, and the sign applies to the number only.
      text = e->GetStrData().IsEmpty() ? Int(e->GetData() * factor) : e->GetStrData();
    } else if (Is(r, "CKadelRulDataVal") && t == RULELM_VALUE) {
      text = Int(static_cast<CKadelRulDataVal*>(r)->GetData() * factor);
    } else if (Is(r, "CKadelRulDataStr") && t == RULELM_VALUE) {
      text = static_cast<CKadelRulDataStr*>(r)->GetData();
    } else if (Is(r, "CKadelRulDataAry") && t == RULELM_VALUE) {
      auto* ary = static_cast<CKadelRulDataAry*>(r);
      text = ary->GetData();
      lastCount = ary->GetCount();
    } else if (Is(r, "CKadelRulDataVAry") && (t == RULELM_VARY_IN || t == RULELM_VARY_OUT)) {
      auto* vary = static_cast<CKadelRulDataVAry*>(r);
      if (t == RULELM_VARY_OUT) vary->SetData(lastCount);
      text = vary->GetData();
    } else if (Is(r, "CKadelRulDataEvnt")) {
      auto* ev = static_cast<CKadelRulDataEvnt*>(r);
      switch (t) {
        case RULELM_EVNT:
        case RULELM_NEXT:
        case RULELM_PRE:
        case RULELM_WRKNEXT:
        case RULELM_WRKPRE: {
          // No related event, or one without a number, leaves the whole argument out.
          CKadelWrkEvnt* w = ev->Related(t, 0);
          if (w && w->GetEvntNo() != KADEL_NO_EVNT_NO) text = ":w" + Int(w->GetEvntNo());
          else has = false;
          break;
        }
        case RULELM_TIME: text = Int(static_cast<double>(ev->GetTime()) * factor); break;
        case RULELM_DUR: text = Int(static_cast<double>(ev->GetGateTime()) * factor); break;
        case RULELM_KEY: text = Int(ev->GetNote() * factor); break;
        case RULELM_VELO: text = Int(ev->GetVelo() * factor); break;
        case RULELM_GEN: text = Int(ev->GetGen() * factor); break;
        case RULELM_FNG: text = Int(ev->GetFng() * factor); break;
        case RULELM_POS: text = Int(ev->GetPos() * factor); break;
        // Read as a signed byte, so 255 is written as -1.
        case RULELM_CHO: text = Int(static_cast<signed char>(ev->GetCho()) * factor); break;
        case RULELM_CRE: text = Int(ev->GetOut(static_cast<unsigned long>(e->GetData())) * factor); break;
        case RULELM_PROB:
          text.Format("%.9f", ev->GetProb(static_cast<unsigned long>(e->GetData())) * factor);
          break;
        default: has = false; break;
      }
    } else {
      has = false;
    }
    // Skipped before the separator is added, so a missing argument leaves no empty place between
    // commas.
    if (!has) continue;
    if (!first) out += ", ";
    first = false;
    out += text;
  }
  return out;
}

CString CKadelRulExpEvnt::GetExpEvnt() {
  if (m_name.IsEmpty()) return CString();
  return m_name + "(" + GetArgument(m_args) + ")";
}

double CKadelRulExpEvnt::GetCreateFlag() { return m_cond ? m_cond->GetData() : 1.0; }

int CKadelRulExpEvnt::SetSearchFlag(CKadelWrkEvnt* bound, CKadelRulElmList* list, int flag) {
  if (!list || !m_set) return 1;
  const int setNo = m_set->GetSetNo();
  auto mark = [&](CKadelWrkEvnt* e) {
    // The event being worked on is left unmarked even when an argument refers to it.
    if (e && e != bound) e->SetSearch(setNo, flag);
  };
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelRulElm* e = list->GetNext(p);
    if (!e) continue;
    CKadelRulData* r = e->RulData();
    // Only relation types name an event; a member such as the time or the note is just a number
    // and marks nothing.
    if (Is(r, "CKadelRulDataEvnt") && e->GetDataType() >= RULELM_EVNT && e->GetDataType() <= RULELM_WRKPRE) {
      mark(static_cast<CKadelRulDataEvnt*>(r)->Related(e->GetDataType(), 0));
    } else if (Is(r, "CKadelRulDataAry")) {
      CKadelEvntList events;
      static_cast<CKadelRulDataAry*>(r)->GetEvntList(&events);
      for (POSITION q = events.GetHeadPosition(); q;) mark(events.GetNext(q));
    } else if (!r && e->RulElmList()) {
      if (int rc = SetSearchFlag(bound, e->RulElmList(), flag)) return rc;
    }
  }
  return 0;
}

int CKadelRulExpEvnt::SetSearchFlag(int flag) {
  CKadelWrkEvnt* bound = m_set ? m_set->CurWrkEvnt() : nullptr;
  // A call of the init section has no rule set and so gives 1 here.
  if (!m_set || !m_args || !bound) return 1;
  return SetSearchFlag(bound, m_args, flag);
}
