// The list of work events an expression applies to (its target notes). The list is the
// expression's; the events stay the work data's. The families that carry targets keep one and
// forward their list operations to it.
#pragma once

#include "kadel/work/KadelWrk.h"

class CKadelExpEvnt;

class CKadelExpTargets {
 public:
  // Starts with the non-null pointers of `from` (the caller keeps its list).
  explicit CKadelExpTargets(CKadelEvntList* from = nullptr);
  CKadelExpTargets(const CKadelExpTargets&) = delete;
  ~CKadelExpTargets() { Delete(); }

  CKadelEvntList* Get() const { return m_list; }
  // Takes the list over; the expression frees it.
  void Set(CKadelEvntList* list);
  void Clear();
  void Append(CKadelEvntList* from);
  void Delete();
  // Replaces every event by the one with its number in `wrk`; events it lacks are dropped.
  int ReLink(CKadelWrk* wrk);
  // The same, but an event number `wrk` lacks gets a new registered event kept in the list.
  int ReLink2(CKadelWrk* wrk);
  // "n{:w..,:w..}" against the work data of `owner`'s block (else its middle block).
  int Param(const CKadelExpEvnt* owner, CStringList& params) const;
  // Calls `edit` on every event from the head: a null entry or a non-zero result stops the
  // walk with 1 or that result; a missing or empty list gives 1.
  template <class F>
  int Walk(F edit) const {
    if (!m_list || m_list->IsEmpty()) return 1;
    for (POSITION p = m_list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = m_list->GetNext(p);
      if (!e) return 1;
      if (int rc = edit(e)) return rc;
    }
    return 0;
  }

 private:
  CKadelEvntList* m_list;
};

// The list operations of a family that carries target events, forwarded to its list `m_targets`
// (which the family's constructor fills).
#define KADEL_EXP_TARGETS                                                            \
 public:                                                                             \
  int ReLinkWrkEvntList(CKadelWrk* wrk) override { return m_targets.ReLink(wrk); }  \
  virtual CKadelEvntList* GetWrkEvntListPtr() const { return m_targets.Get(); }     \
  virtual void SetWrkEvntList(CKadelEvntList* list) { m_targets.Set(list); }        \
  virtual void ClearEvntList() { m_targets.Clear(); }                               \
  virtual void CopyEvntList(CKadelEvntList* list) { m_targets.Append(list); }       \
  virtual void DeleteEvntList() { m_targets.Delete(); }                             \
  int EventsParam(CStringList& params) const { return m_targets.Param(this, params); } \
                                                                                     \
 protected:                                                                          \
  const CKadelExpTargets& Targets() const { return m_targets; }                      \
                                                                                     \
 private:                                                                            \
  CKadelExpTargets m_targets;                                                        \
                                                                                     \
 public:

// The conversion pass of a kind whose edit is final: the edit is called directly (not through
// the vtable) for each target. The family provides EditTargets.
#define KADEL_EXP_EDIT_TARGETS(edit) \
 public:                              \
  int ConvToWrk() override { return EditTargets([this](CKadelWrkEvnt* e) { return edit(e); }); }

// The operations of a second list of events (`member`, a CKadelExpTargets), for the kinds
// that carry one beside their targets.
#define KADEL_EXP_SECOND_LIST(member)                                              \
  virtual int GetWrkEvntList2(CKadelEvntList** out) const {                       \
    if (out) *out = member.Get();                                                   \
    return 1;                                                                       \
  }                                                                                 \
  virtual CKadelEvntList* GetWrkEvntList2Ptr() const { return member.Get(); }      \
  virtual void SetWrkEvntList2(CKadelEvntList* list) { member.Set(list); }         \
  virtual void ClearEvntList2() { member.Clear(); }                                \
  virtual void CopyEvntList2(CKadelEvntList* list) { member.Append(list); }        \
  virtual void DeleteEvntList2() { member.Delete(); }                              \
  int SecondParam(CStringList& params) const { return member.Param(this, params); }

namespace zep::kadel::exptext {
// Decimal text of a number.
CString Num(long value);
// Decimal text of an unsigned 32-bit field: no sign at 2^31 and above.
CString NumU(unsigned long value);
// "measure/beat/tick".
CString Meas(const CKadelMeas& m);
}  // namespace zep::kadel::exptext
