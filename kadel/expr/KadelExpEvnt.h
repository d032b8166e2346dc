// CKadelExpEvnt: the base of every expression event, one instruction a rule produced for the
// work data (a longer note, a bend, a tempo change). It knows its block, its number and form,
// the port/channel entry that holds its middle work blocks, writes its one-line text and
// offers the four conversion passes, which the kinds override. Results: 0 success, non-zero
// failure; pointer getters give null and out-parameter getters store null (and give 1) when a
// link is missing.
#pragma once

#include "kadel/shell/KadelPasn.h"
#include "kadel/work/KadelWrk.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CKadelExpBlk;

class CKadelExpEvnt : public CObject {
  DECLARE_DYNAMIC(CKadelExpEvnt)

 public:
  CKadelExpEvnt() = default;
  CKadelExpEvnt(CKadelExpBlk* owner, unsigned long evntNo) : m_owner(owner), m_evntNo(evntNo) {}
  CKadelExpEvnt(const CKadelExpEvnt&) = delete;

  // Event type, TgNeed and the port/channel entry; nothing else.
  void CopyFrom(const CKadelExpEvnt& other);

  virtual POSITION GetPosEvnt() const { return m_pos; }
  // Fills the outputs it can reach (event, owner block, block's track); the others stay.
  virtual void GetPos(POSITION* trkPos, POSITION* blkPos, POSITION* evntPos) const;
  virtual void SetPosEvnt(POSITION pos) { m_pos = pos; }
  virtual int ReLinkWrkEvntList(CKadelWrk*) { return 0; }
  virtual int ReLinkWrkEvntList2(CKadelWrk*) { return 0; }
  // Points middle work block 0 at the block of the same track and block number in `wrk`.
  virtual int ReLinkWrkBlk(CKadelWrk* wrk);
  // Appends "e<no>:<class>( <params> )".
  virtual int GetStrList(CStringList& list);
  virtual void SetErrMsgList();
  virtual int GetOwner(CKadelExpBlk** out) const;
  virtual CKadelExpBlk* GetOwnerBlk() const { return m_owner; }
  virtual void SetOwner(CKadelExpBlk* owner) { m_owner = owner; }
  virtual unsigned long GetEvntNo() const { return m_evntNo; }
  virtual void SetEvntNo(unsigned long no) { m_evntNo = no; }
  virtual BYTE GetEvntType() const { return m_evntType; }
  virtual void SetEvntType(BYTE type) { m_evntType = type; }
  // 0: texts raised while this expression converts go to DispErrMsg; else they are dropped.
  virtual BYTE GetErrKind() const { return m_errKind; }
  virtual void SetErrKind(BYTE kind) { m_errKind = kind; }
  virtual int GetError() const { return m_error; }
  virtual void SetError(int error) { m_error = error; }
  virtual unsigned short GetTgNeed() const { return m_tgNeed; }
  virtual void SetTgNeed(unsigned short n) { m_tgNeed = n; }
  virtual int GetPasnData(CKadelPasnData** out) const;
  virtual CKadelPasnData* GetPasnDataPtr() const { return m_pasn; }
  virtual void SetPasnData(CKadelPasnData* pasn) { m_pasn = pasn; }
  virtual CKadelWrkBlk* NewMidWrkBlk(unsigned long index, BYTE partKind, CKadelWrkBlk* blk);
  virtual CKadelWrkBlk* NewMidCommonWrkBlk(unsigned long index, BYTE partKind, CKadelWrkBlk* blk);
  virtual int GetMidWrkBlk(unsigned long index, CKadelWrkBlk** out) const;
  virtual CKadelWrkBlk* GetMidWrkBlkPtr(unsigned long index) const;
  virtual void SetMidWrkBlk(unsigned long index, CKadelWrkBlk* blk);
  virtual int GetMidCommonWrkBlk(unsigned long index, CKadelWrkBlk** out) const;
  virtual CKadelWrkBlk* GetMidCommonWrkBlkPtr(unsigned long index) const;
  virtual void SetMidCommonWrkBlk(unsigned long index, CKadelWrkBlk* mid, CKadelWrkBlk* src);
  virtual void EntryMidCommonWrkBlk(unsigned long index, CKadelWrkBlk* src);
  // The work data of middle work block 0.
  virtual int GetMidWrk(CKadelWrk** out) const;
  virtual CKadelWrk* GetMidWrkPtr() const;
  // The work data of the owner block's linked work block.
  virtual int GetWrk(CKadelWrk** out) const;
  virtual CKadelWrk* GetWrkPtr() const;
  virtual int ConvToWrk() { return 0; }
  virtual int ConvToWrkCombine() { return 0; }
  virtual int ConvToWrk2() { return 0; }
  virtual int ConvToWrk3() { return 0; }
  virtual void GetClassName(CString* name) const;
  virtual CString GetClassName() const;
  // Accepts the texts (message, detail, where, value) and shows or records nothing.
  virtual void DispErrMsg(CString msg, CString detail, CString where, CString value) {}

  // The work data a kind's event lists are written against: the owner's, else the middle one.
  CKadelWrk* GetParamWrk() const;
  // Hands the texts to DispErrMsg while the error kind is 0.
  void Report(CString msg, CString detail, CString where, CString value);

 private:
  CKadelExpBlk* m_owner = nullptr;
  POSITION m_pos = nullptr;
  unsigned long m_evntNo = 0;
  BYTE m_evntType = 0;
  BYTE m_errKind = 0;
  int m_error = 0;
  unsigned short m_tgNeed = 1;
  CKadelPasnData* m_pasn = nullptr;
};

using CKadelExpEvntList = CTypedPtrList<CObList, CKadelExpEvnt*>;

namespace zep::kadel {
// A new block in a new track (of that part kind) of the block's work data, or null when no
// number is free.
CKadelWrkBlk* NewBlkBeside(CKadelWrkBlk* blk, BYTE partKind);
}  // namespace zep::kadel
