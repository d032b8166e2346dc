// Note-information functions: read and write one of a note's ten fields or one bit of it
// (the Type variants only when their switch is not 0), exchange a field with the note's on
// time, duration, key or velocity, and measure a stored time from the start of its measure;
// over the array of events, exchange a field of every note or turn it into a running sum.
#pragma once

#include "kadel/rules/search/KadelSrchArray.h"
#include "kadel/rules/search/KadelSrchNoteCmp.h"

// Reading: (switch,) event, field, (bit,) &result.
class CKadelSrchGetNoteInfo : public CKadelSrchVelo {
 public:
  CKadelSrchGetNoteInfo(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                        const CKadelRulElm* o = nullptr)
      : CKadelSrchVelo(set, no, 2, {e, f, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchGetNoteInfo"; }
  int Search() override { return Read(false, false); }

 protected:
  CKadelSrchGetNoteInfo(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchVelo(set, no, inNum, e) {}
  int Read(bool withSwitch, bool withBit);
};

class CKadelSrchGetNoteInfoBit : public CKadelSrchGetNoteInfo {
 public:
  CKadelSrchGetNoteInfoBit(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr,
                           const CKadelRulElm* f = nullptr, const CKadelRulElm* b = nullptr,
                           const CKadelRulElm* o = nullptr)
      : CKadelSrchGetNoteInfo(set, no, 3, {e, f, b, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchGetNoteInfoBit"; }
  int Search() override { return Read(false, true); }

 protected:
  CKadelSrchGetNoteInfoBit(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchGetNoteInfo(set, no, inNum, e) {}
};

class CKadelSrchGetNoteInfoType : public CKadelSrchGetNoteInfo {
 public:
  CKadelSrchGetNoteInfoType(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr,
                            const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                            const CKadelRulElm* o = nullptr)
      : CKadelSrchGetNoteInfo(set, no, 3, {s, e, f, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchGetNoteInfoType"; }
  int Search() override { return Read(true, false); }
};

class CKadelSrchGetNoteInfoBitType : public CKadelSrchGetNoteInfoBit {
 public:
  CKadelSrchGetNoteInfoBitType(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr,
                               const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                               const CKadelRulElm* b = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchGetNoteInfoBit(set, no, 4, {s, e, f, b, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchGetNoteInfoBitType"; }
  int Search() override { return Read(true, true); }
};

// Writing: (switch,) event, field, (bit,) value.
class CKadelSrchPutNoteInfo : public CKadelSrchEvnt {
 public:
  CKadelSrchPutNoteInfo(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                        const CKadelRulElm* v = nullptr)
      : CKadelSrchEvnt(set, no, 3, 0, {e, f, v}) {}
  CString GetClassNameA() const override { return "CKadelSrchPutNoteInfo"; }
  int Search() override { return Write(false, false); }

 protected:
  CKadelSrchPutNoteInfo(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, 0, e) {}
  int Write(bool withSwitch, bool withBit);
};

class CKadelSrchPutNoteInfoBit : public CKadelSrchPutNoteInfo {
 public:
  CKadelSrchPutNoteInfoBit(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr,
                           const CKadelRulElm* f = nullptr, const CKadelRulElm* b = nullptr,
                           const CKadelRulElm* v = nullptr)
      : CKadelSrchPutNoteInfo(set, no, 4, {e, f, b, v}) {}
  CString GetClassNameA() const override { return "CKadelSrchPutNoteInfoBit"; }
  int Search() override { return Write(false, true); }

 protected:
  CKadelSrchPutNoteInfoBit(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchPutNoteInfo(set, no, inNum, e) {}
};

class CKadelSrchPutNoteInfoType : public CKadelSrchPutNoteInfo {
 public:
  CKadelSrchPutNoteInfoType(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr,
                            const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                            const CKadelRulElm* v = nullptr)
      : CKadelSrchPutNoteInfo(set, no, 4, {s, e, f, v}) {}
  CString GetClassNameA() const override { return "CKadelSrchPutNoteInfoType"; }
  int Search() override { return Write(true, false); }
};

class CKadelSrchPutNoteInfoBitType : public CKadelSrchPutNoteInfoBit {
 public:
  CKadelSrchPutNoteInfoBitType(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr,
                               const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                               const CKadelRulElm* b = nullptr, const CKadelRulElm* v = nullptr)
      : CKadelSrchPutNoteInfoBit(set, no, 5, {s, e, f, b, v}) {}
  CString GetClassNameA() const override { return "CKadelSrchPutNoteInfoBitType"; }
  int Search() override { return Write(true, true); }
};

// Event, field, &done (or &offset).
#define KADEL_SRCH_NOTEINFO_VAL(Name)                                                                \
  class Name : public CKadelSrchVal {                                                                \
   public:                                                                                           \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr, \
         const CKadelRulElm* o = nullptr)                                                            \
        : CKadelSrchVal(set, no, e, f, o) {}                                                         \
    CString GetClassNameA() const override { return #Name; }                                         \
    int Search() override;                                                                           \
  };
KADEL_SRCH_NOTEINFO_VAL(CKadelSrchNoteInfoSwapOnTime)
KADEL_SRCH_NOTEINFO_VAL(CKadelSrchNoteInfoSwapDur)
KADEL_SRCH_NOTEINFO_VAL(CKadelSrchNoteInfoSwapKey)
KADEL_SRCH_NOTEINFO_VAL(CKadelSrchNoteInfoSwapVelo)
KADEL_SRCH_NOTEINFO_VAL(CKadelSrchNoteInfoTimeFromMeas)
#undef KADEL_SRCH_NOTEINFO_VAL

// Kind (0 on time, 1 duration, 2 key, 3 velocity), field, &done: the exchange of the kind
// applied to every note of the array of events; the result is that of the last note handled.
class CKadelSrchSwapArrayEvntNoteInfo : public CKadelSrchVal {
 public:
  CKadelSrchSwapArrayEvntNoteInfo(CKadelRulSet* set, int no, const CKadelRulElm* k = nullptr,
                                  const CKadelRulElm* f = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchVal(set, no, k, f, o) {}
  CString GetClassNameA() const override { return "CKadelSrchSwapArrayEvntNoteInfo"; }
  int Search() override;
};

// Field, start: the field of every note of the array of events, in index order, becomes the
// running sum of the fields so far, begun at start.
class CKadelSrchAddArrayEvntNoteInfo : public CKadelSrchAddArrayEvnt {
 public:
  CKadelSrchAddArrayEvntNoteInfo(CKadelRulSet* set, int no, const CKadelRulElm* f = nullptr,
                                 const CKadelRulElm* start = nullptr)
      : CKadelSrchAddArrayEvnt(set, no, f, start) {}
  CString GetClassNameA() const override { return "CKadelSrchAddArrayEvntNoteInfo"; }
  int Search() override;
};
